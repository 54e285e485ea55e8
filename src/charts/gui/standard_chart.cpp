#include "charts/gui/standard_chart.h"

#include <algorithm>

#include "charts/gra_math.h"
#include "charts/graphs_ini.h"
#include "charts/gui/grawnd.h"
#include "platform/ini/ini_file.h"

GraWnd* openStandardChart(std::vector<GraRow> rows, const StandardChartOptions& o, QWidget* parent)
{
  GraFont titleFont{"Times New Roman", 16, 0, true};
  GraFont subFont{"Times New Roman", 13, 0, true};
  GraWndOptions wo;
  wo.top = 1;
  wo.left = 1;
  wo.bottom = 35;
  wo.right = 100;
  wo.caption = o.caption;
  auto* wnd = new GraWnd(std::make_unique<GraServer>(std::move(rows)), wo, parent);
  TGraph& g = wnd->graph();
  std::string picture = o.picture;
  g.oAxisYL.bToLabel = [picture](double v) { return pictureNumber(v, picture); };
  g.oAxisYL.nStepOne = o.step;
  loadGraphsIni(g, IniFile(o.iniPath));
  g.oAxisX.lDottedGrid = false;
  g.oAxisYL.lDottedGrid = false;
  g.nRowView = 100;
  g.oTitle.cText = o.title;
  g.oSubTitle.cText = o.subTitle;
  g.oAxisX.cText.clear();
  g.oAxisYL.cText.clear();
  g.oAxisYR.cText.clear();
  g.lPopUp = true;
  g.oLegend.lShow = true;
  g.oLegend.nClrT = RGB(75, 75, 75);
  g.nClrBack = RGB(212, 208, 200);
  g.oTitle.oFontT = titleFont;
  g.oSubTitle.oFontT = subFont;
  g.oTitle.nClrT = g.GetClrWheel(1);
  g.oSubTitle.nClrT = g.GetClrWheel(2);
  g.oAxisX.nClrT = g.GetClrWheel(3);
  g.oAxisYL.nClrT = g.GetClrWheel(4);
  g.oAxisYR.nClrT = g.GetClrWheel(5);
  g.oSubTitle.nAlign = AliLeft;
  g.AutoData();
  g.nColView = o.columnsInView > 0 ? std::min(o.columnsInView, g.nColGraph()) : g.nColGraph();
  for (size_t i = 0; i < o.seriesNames.size() && int(i) < g.nColGraph(); ++i)
    g.GetColGraph(int(i) + 1).cTitle = o.seriesNames[i];
  std::string iniPath = o.iniPath;
  wnd->bValid = [wnd, iniPath] {
    IniFile ini(iniPath);
    SAVE2INI(wnd->graph(), ini);
    return true;
  };
  if (!o.choices.empty()) {
    const std::vector<std::string> choices = o.choices;
    wnd->bToolBar = [choices](GraWnd& w) { w.ToolBar(choices); };
    const auto onChoice = o.onChoice;
    wnd->bMethod = [wnd, onChoice](int position) {
      if (onChoice)
        onChoice(*wnd, position);
    };
  }
  wnd->Activate();
  return wnd;
}
