#include <QApplication>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include "app/gui/frame_hooks.h"
#include "app/gui/main_frame.h"
#include "app/main_module.h"
#include "foundation/ui/gui/qt_ui.h"
#include "foundation/ui/terminate.h"
#include "foundation/tables/workspace.h"
#include "foundation/ui/gui/qt_convert.h"

// MAIN: start-up, the frame window and its message loop.
int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  QtUi qtUi;
  setUi(&qtUi);
  const std::string first = argc > 1 ? argv[1] : "";
  const std::string second = argc > 2 ? argv[2] : "";

  std::string suffix;
  // Cancelling the folder dialog during start-up ends the program before the frame exists.
  bool ended = false;
  setTerminateHandler([&ended] { ended = true; });
  const bool started = startPlotdesk(first, second, suffix);
  setTerminateHandler({});
  if (!started || ended) {
    Workspace::instance().closeAll();
    shutDown();
    setUi(nullptr);
    return 0;
  }

  MainFrame frame(QString(kFrameTitle) + toQt(suffix));
  qtUi.setMainWindow(&frame);
  qtUi.setStatusBar(frame.statusBar());
  FrameHooks hooks(frame);
  setTerminateHandler([&frame] {
    frame.end();
    Workspace::instance().closeAll();
  });
  // Without a window manager a maximised window keeps its size: give it the screen too.
  frame.setGeometry(frame.screen()->availableGeometry());
  frame.showMaximized();
  QTimer::singleShot(0, &frame, [&frame] {
    loadingPhase();
    if (!terminating())
      frame.createSelectionWindow();
  });
  const int rc = app.exec();
  setTerminateHandler({});
  Workspace::instance().closeAll();
  shutDown();
  setUi(nullptr);
  return rc;
}
