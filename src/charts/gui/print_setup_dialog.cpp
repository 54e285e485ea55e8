#include "charts/gui/print_setup_dialog.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "charts/gui/qt_canvas.h"
#include "foundation/ui/gui/qt_convert.h"

namespace {

QDoubleSpinBox* spin(double value, const char* name)
{
  auto* s = new QDoubleSpinBox;
  s->setRange(0, 28);
  s->setDecimals(2);
  s->setValue(value);
  s->setObjectName(name);
  return s;
}

} // namespace

PrintSetupDialog::PrintSetupDialog(const PrintBox& box, QWidget* parent) : QDialog(parent)
{
  setWindowTitle("Imprimir ...");
  setFont(QtCanvas::qtFont(GraFont{"MS Sans Serif", 10}));
  m_top = spin(box.top, "top");
  m_left = spin(box.left, "left");
  m_width = spin(box.width, "width");
  m_height = spin(box.height, "height");
  m_landscape = new QCheckBox("Orientacion Horizontal");
  m_landscape->setChecked(box.landscape);
  // The fit-to-page caption carries the byte A4 where an n with tilde was meant; it reads as it always has.
  m_fit = new QCheckBox(toQt("Ajustar a tama\xA4o de pagina"));
  m_fit->setObjectName("fit");
  m_fit->setChecked(box.fitPage);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("(cms)"), 0, 1);
  const char* labels[] = {"Arriba", "Izquierda", "Ancho", "Alto"};
  QDoubleSpinBox* spins[] = {m_top, m_left, m_width, m_height};
  for (int i = 0; i < 4; ++i) {
    grid->addWidget(new QLabel(labels[i]), i + 1, 0);
    grid->addWidget(spins[i], i + 1, 1);
  }
  grid->addWidget(m_landscape, 5, 0, 1, 2);
  grid->addWidget(m_fit, 6, 0, 1, 2);
  auto* ok = new QPushButton("&Aceptar");
  auto* cancel = new QPushButton("&Cancelar");
  grid->addWidget(ok, 7, 0);
  grid->addWidget(cancel, 7, 1);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto follow = [this](bool fit) {
    for (QDoubleSpinBox* s : {m_top, m_left, m_width, m_height})
      s->setEnabled(!fit);
  };
  connect(m_fit, &QCheckBox::toggled, this, follow);
  follow(box.fitPage);
}

PrintBox PrintSetupDialog::box() const
{
  return {m_top->value(), m_left->value(), m_width->value(), m_height->value(), m_landscape->isChecked(),
          m_fit->isChecked()};
}
