#pragma once
// The chart: its elements, series, data source and view, and the operations that scale, lay out and draw it.

#include <any>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "charts/coord_window.h"
#include "charts/gra_column.h"
#include "charts/gra_elemen.h"
#include "charts/gra_layout.h"
#include "charts/gra_server.h"

class GraCanvas;

// One slice of a pie: its sweep in degrees, its value before that conversion, its colour.
struct PieSlice
{
  double sweep;
  double raw;
  GraColor color;
};

// What New takes besides the placement of the control.
struct TGraphOptions
{
  std::string title = "TGraph 3";
  bool l3D = true;
  bool xGrid = true, yGrid = true;
  bool xLabels = true, yLabels = true;
  bool titles = true;
  bool legend = true;
  int type = TypeBar;
  GraColor back = kWhite;
  bool fill = true;
  std::vector<GraColor> wheel = defaultClrWheel();
  bool rotate = false;
  long firstRow = 1;
  int firstCol = 1;
  int rowsView = 10;
  int colsView = 4;
};

class TGraph
{
public:
  // Without data the chart shows the one-row table {{"NULA", 0}}. The chart
  // owns its data source.
  explicit TGraph(std::unique_ptr<GraSource> data = nullptr, const TGraphOptions& options = {});
  TGraph(const TGraph&) = delete;
  TGraph& operator=(const TGraph&) = delete;

  GraSource& data() { return *oData; }
  // Replaces the data source; the next paint reads the new one.
  void setData(std::unique_ptr<GraSource> data);

  // Chart types.
  void GTypeBar() { nType = TypeBar; }
  void GTypeLine() { nType = TypeLine; }
  void GTypePoint() { nType = TypePoint; }
  void GTypePie() { nType = TypePie; }
  void GPieSerie() { nType = TypePie; nValues = 1; }
  void GPiePeriod() { nType = TypePie; nValues = 2; }
  void GTypeAll() { nType = TypeAll; }
  void GTypeXY() { nType = TypeXY; }
  void GTypeMaxMin() { nType = TypeMaxMin; }
  void GTypeStack() { nType = TypeStack; }
  void GStackPer() { nType = TypeStackPer; }
  void GTypeArea() { nType = TypeArea; }
  bool IsGTypeBar() const { return nType == TypeBar; }
  bool IsGTypeLine() const { return nType == TypeLine; }
  bool IsGTypePoint() const { return nType == TypePoint; }
  bool IsGTypePie() const { return nType == TypePie; }
  bool IsGPieSerie() const { return nType == TypePie && nValues == 1; }
  bool IsGPiePeriod() const { return nType == TypePie && nValues == 2; }
  bool IsGTypeAll() const { return nType == TypeAll; }
  bool IsGTypeXY() const { return nType == TypeXY; }
  bool IsGTypeMaxMin() const { return nType == TypeMaxMin; }
  bool IsGTypeStack() const { return nType == TypeStack; }
  bool IsGStackPer() const { return nType == TypeStackPer; }
  bool IsGTypeArea() const { return nType == TypeArea; }
  void TPoint1() { nPoint = 1; }
  void TPoint2() { nPoint = 2; }
  void TPoint3() { nPoint = 3; }
  bool IsTPoint1() const { return nPoint == 1; }
  bool IsTPoint2() const { return nPoint == 2; }
  bool IsTPoint3() const { return nPoint == 3; }

  // Series.
  void AutoData();
  GraColumn& AddColumn(GraColumn::Block block, std::string title, GraColor fill, GraFont font, int field);
  void DelColumn(int n);
  void InsColumn(std::unique_ptr<GraColumn> column, int n);
  GraColumn& GetColGraph(int n) { return *aColumns.at(size_t(n - 1)); }
  GraColumn& GetColView(int n) { return GetColGraph(nColIni + n - 1); }
  int nColGraph() const { return int(aColumns.size()); }
  void SetTypeCol(int type = 0);

  // Free texts.
  GraElemen& AddText(std::string text, GraColor color = kNavy, GraFont font = {}, int pos = PosFixed,
                     bool shown = true, double pixRow = 0, double pixCol = 0, int angle = OriHorPro,
                     double gapX = 0, double gapY = 0);
  void DelText(int n);
  void InsText(std::unique_ptr<GraElemen> text, int n);
  GraElemen& GetText(int n) { return *aFreeTexts.at(size_t(n - 1)); }
  int nFreeTexts() const { return int(aFreeTexts.size()); }

  // Colour wheel.
  void AddClrWheel(GraColor color) { aClrWheel.push_back(color); }
  void DelClrWheel(int n);
  void InsClrWheel(GraColor color, int n);
  int nClrWheel() const { return int(aClrWheel.size()); }
  // Colour n of the wheel; any other n hands out the next colour and advances.
  GraColor GetClrWheel(int n = 0);

  // Navigation of the view over the data (rows and series exchange when rotated).
  void GoTop();
  void GoBottom();
  void MoveUp(int n = 1);
  void MoveDown(int n = 1);
  void PanHome();
  void PanEnd();
  void MoveLeft(int n = 1);
  void MoveRight(int n = 1);
  void PageUp() { MoveUp(lRotate ? nColView : nRowView); }
  void PageDown() { MoveDown(lRotate ? nColView : nRowView); }
  void PanLeft() { MoveLeft(lRotate ? nRowView : nColView); }
  void PanRight() { MoveRight(lRotate ? nRowView : nColView); }
  void ZoomIn(int rows, int cols, int leastRows = 1, int leastCols = 1);
  // Most rows and columns default (-1) to the row count and the number of series.
  void ZoomOut(int rows, int cols, int mostRows = -1, int mostCols = -1);

  // The view and its scales, rebuilt before every paint.
  void SetView();
  int AddToView(std::vector<double> values, SeriesProp prop, bool left = true);
  SeriesProp ColProper(const GraColumn& column, bool chartType) const;
  // {maximum, minimum, sum, mean}; all 0 for no values. Dates count in day
  // numbers and leave the sum and mean at 0.
  static std::array<double, 4> LimColumn(const std::vector<GraValue>& values);
  void SetType(std::vector<std::vector<double>>& values, const std::vector<SeriesProp>& props, GraElemen& axis);
  void SetAxis();

  // Layout and drawing. Paint3 draws the whole chart into the rectangle;
  // sx and sy are 1 on the screen (printer scale factors otherwise).
  GraLayout Layout(GraCanvas& canvas, const GraRect& rect, bool printing = false, double sx = 1,
                   double sy = 1) const;
  void Paint3(GraCanvas& canvas, const GraRect& rect, bool printing = false, double sx = 1, double sy = 1);
  // SetView followed by Paint3, as each paint of the control runs.
  void Display(GraCanvas& canvas, const GraRect& rect, bool printing = false, double sx = 1, double sy = 1);

  // Draws the chart on a printer page into the rectangle (device pixels), with
  // fonts and pen widths scaled by the printer factors sx, sy for this print only.
  void Print(GraCanvas& canvas, double top, double left, double width, double height, double sx, double sy);

  // Drawing primitives.
  void DrawLine(GraCanvas& canvas, double y1, double x1, double y2, double x2, GraColor color, double width,
                bool dotted = false) const;
  void DrawFrame(GraCanvas& canvas, double left, double top, double right, double bottom, bool fill,
                 GraColor fillColor, GraColor color1, GraColor color2) const;
  void DrawSay(GraCanvas& canvas, int angle, double gapX, double gapY, double row, double col,
               const std::string& text, GraColor color, const GraFont& font) const;
  // A bar given by its back face; `depth` 1 draws a flat rectangle.
  void DrawBar(GraCanvas& canvas, const GraRect& back, double depth, GraColor color, bool filled,
               double penWidth, bool dotted) const;
  void DrawPoint(GraCanvas& canvas, double x, double y, GraColor color, double sy, double sx, int style) const;
  void DrawPoly(GraCanvas& canvas, const std::vector<GraPoint>& points, GraColor color) const;
  void DrawPie(GraCanvas& canvas, const GraRect& rect, double sx, double sy);
  static GraPoint CountPoint(const GraRect& rect, double angle, bool small = false);
  double GetTextHeight(const GraFont& font) const { return font.height < 0 ? -font.height : font.height; }
  // A value written at its bar or point: with the caller's label block (or as
  // a percentage of a stacked chart), else with two decimals.
  std::string tickLabel(const GraElemen& axis, double value) const;

  // Members, with the meanings the chart documents.
  int nDeep3D = 15;
  bool l3D;
  int nType;
  std::vector<SeriesProp> aSeries;
  std::vector<std::vector<double>> aData;
  int nPieX = 1;
  double nPieSt = 0;
  int nPoint = 1;
  int nValues = 1;
  bool lViewVal = false;
  int nPenWidth = 1;
  std::string cBitmap;
  bool lPopUp = false;
  std::any cargo;
  GraElemen oTitle, oSubTitle;
  GraElemen oAxisX, oAxisYL, oAxisYR;
  GraElemen oLegend;
  std::vector<SeriesProp> aSeriesYR;
  std::vector<std::vector<double>> aDataYR;
  std::unique_ptr<GraSource> oData;
  GraColor nClrBack;
  bool lFill;
  std::vector<GraColor> aClrWheel;
  int nCurWheel = 1;
  bool lRotate;
  bool lAxisInv = false;
  int nColIni;
  int nRowView;
  int nColView;
  std::vector<std::unique_ptr<GraColumn>> aColumns;
  std::vector<std::unique_ptr<GraElemen>> aFreeTexts;
  bool lViewTexts = true;
  int nGap = 8;
  // Values of the left and right axis before SetType (pie labels use their sign).
  std::vector<std::vector<double>> aDataRaw, aDataRawYR;

private:
  void setViewNormal(long firstRow, int rows, int firstCol, int lastCol);
  void setViewRotated(long firstRow, int rows, int firstCol, int lastCol);
  void setXAxisValues();
  void scaleYValues(GraElemen& axis, std::vector<std::vector<double>>& values);
  void setAxisX();
  void setAxisY(GraElemen& axis, std::vector<std::vector<double>>& values);
  std::vector<GraLegendItem> legendItems() const;
  void layoutLegend(GraCanvas& canvas, GraLayout& l, GraRect& a) const;
  void layoutTitles(GraLayout& l, GraRect& a) const;
  void layoutAxes(GraCanvas& canvas, GraLayout& l, GraRect& a) const;
  void layoutPies(GraLayout& l) const;
  void layoutLabels(GraCanvas& canvas, GraLayout& l) const;
  // Where a label centred under its tick starts: moved in where it would leave the chart's rectangle.
  static double labelLeft(double centre, double width, const GraRect& full);
  static CoordWindow::Window plotWindow(const GraLayout& l, const GraElemen& h, const GraElemen& v);
  void drawBackground(GraCanvas& canvas, const GraLayout& l, bool printing) const;
  void drawFrame3D(GraCanvas& canvas, const GraLayout& l) const;
  void drawTitles(GraCanvas& canvas, const GraLayout& l) const;
  void drawFramedText(GraCanvas& canvas, const GraLayout& l, double x, double y, const std::string& text,
                      const GraFont& font, GraColor color, bool framed) const;
  void drawLegend(GraCanvas& canvas, const GraLayout& l) const;
  void drawPies(GraCanvas& canvas, const GraLayout& l);
  void drawSliceLabels(GraCanvas& canvas, const GraRect& pie, const std::vector<PieSlice>& slices, double angle,
                       bool is3D, double sx, double sy) const;
  void drawAxisH(GraCanvas& canvas, const GraLayout& l, CoordWindow& cw) const;
  void drawAxisV(GraCanvas& canvas, const GraLayout& l, CoordWindow& cw) const;
  void drawAxisR(GraCanvas& canvas, const GraLayout& l) const;
  void drawBaseLine(GraCanvas& canvas, const GraLayout& l, const GraElemen& axis, CoordWindow& cw,
                    bool horizontalAxis) const;
  void DrawData(GraCanvas& canvas, const GraLayout& l);
  void DrawFreeTexts(GraCanvas& canvas, const GraLayout& l) const;
  double widestLabel(GraCanvas& canvas, const GraElemen& axis) const;
};
