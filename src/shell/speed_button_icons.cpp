/*
 * Draws the tool-button pictures in code. Each button name maps to a lambda that paints on a
 * 24-unit grid, using shared helpers for pages, small timetables, sessions, arrows, scissors, pins
 * and checks. SpeedButtonIcon looks the name up and paints the picture twice, at 24 and at 48
 * pixels, with the painter scaled so the same coordinates serve both sizes. It adds a faded copy
 * of each as the disabled picture. An unknown name gives an empty QIcon, and the map of names is
 * built on the first call and kept from then on.
 */
#include "shell/speed_button_icons.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>
#include <map>

namespace {

// Drawn on a 24 x 24 grid, rendered at twice that.
constexpr int kGrid = 24;
constexpr int kScale = 2;

// The palette the pictures share; lighter and darker shades are made from it where they are used.
const QColor kInk(0x30, 0x30, 0x30);
const QColor kPaper(Qt::white);
const QColor kBlue(0x2F, 0x6E, 0xBA);
const QColor kLightBlue(0xC9, 0xDD, 0xF5);
const QColor kYellow(0xF2, 0xC1, 0x4E);
const QColor kGreen(0x3C, 0x9A, 0x3C);
const QColor kRed(0xC8, 0x3A, 0x32);
const QColor kGrey(0x9A, 0x9A, 0x9A);
const QColor kOrange(0xE8, 0x8A, 0x2E);

// Round caps and joins soften line ends at these small sizes. The default width of 1.2 grid units
// becomes 2.4 pixels at the 2x size.
QPen Pen(const QColor& colour, double width = 1.2) {
  return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A sheet of paper with a folded corner.
void Page(QPainter& p, QRectF r) {
  // The outline cuts 4 units off the top-right corner. The two lines drawn after it add the fold's
  // inner edges, so the corner reads as turned down.
  QPainterPath path;
  path.moveTo(r.left(), r.top());
  path.lineTo(r.right() - 4, r.top());
  path.lineTo(r.right(), r.top() + 4);
  path.lineTo(r.right(), r.bottom());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  p.setPen(Pen(kInk));
  p.setBrush(kPaper);
  p.drawPath(path);
  p.drawLine(QPointF(r.right() - 4, r.top()), QPointF(r.right() - 4, r.top() + 4));
  p.drawLine(QPointF(r.right() - 4, r.top() + 4), QPointF(r.right(), r.top() + 4));
}

// A small timetable: a grid of cells, some of them filled.
void Grid(QPainter& p, QRectF r, int columns, int rows, const QColor& fill = kLightBlue) {
  p.setPen(Pen(kInk, 1));
  p.setBrush(kPaper);
  p.drawRect(r);
  // Cell sizes in grid units: a 16 x 14 rectangle with 4 columns and 4 rows gives cells 4 wide and
  // 3.5 high.
  const double w = r.width() / columns;
  const double h = r.height() / rows;
  for (int c = 0; c < columns; ++c) {
    for (int row = 0; row < rows; ++row) {
      // Cells whose column plus row is a multiple of 3 are filled, which spreads them along
      // diagonals. In a 4 x 4 grid these are (0,0), (0,3), (1,2), (2,1), (3,0) and (3,3). Each
      // fill is inset 0.6 units so the grey lines drawn next stay visible.
      if ((c + row) % 3 == 0) p.fillRect(QRectF(r.left() + c * w + 0.6, r.top() + row * h + 0.6, w - 1.2, h - 1.2), fill);
    }
  }
  // Only the inner lines are drawn here; the outer border came with the rectangle.
  p.setPen(Pen(kGrey, 0.8));
  for (int c = 1; c < columns; ++c) p.drawLine(QPointF(r.left() + c * w, r.top()), QPointF(r.left() + c * w, r.bottom()));
  for (int row = 1; row < rows; ++row) p.drawLine(QPointF(r.left(), r.top() + row * h), QPointF(r.right(), r.top() + row * h));
}

// One session: a coloured cell.
void Session(QPainter& p, QRectF r, const QColor& colour) {
  p.setPen(Pen(kInk, 1));
  p.setBrush(colour);
  p.drawRoundedRect(r, 1.5, 1.5);
}

void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour) {
  p.setPen(Pen(colour, 1.8));
  p.drawLine(from, to);
  // The head is built from the line reversed, running from the tip back. Each 4-unit stroke
  // therefore starts at the tip and leans 35 degrees to either side of the shaft.
  const QLineF line(to, from);
  QLineF a = line;
  a.setLength(4);
  a.setAngle(line.angle() + 35);
  QLineF b = line;
  b.setLength(4);
  b.setAngle(line.angle() - 35);
  p.drawLine(a);
  p.drawLine(b);
}

void Scissors(QPainter& p, QPointF at) {
  p.setPen(Pen(kInk, 1.5));
  p.setBrush(Qt::NoBrush);
  // The two strokes cross above the point given, and the red rings are drawn 7 units below it.
  p.drawLine(at + QPointF(-5, -10), at + QPointF(3, 4));
  p.drawLine(at + QPointF(5, -10), at + QPointF(-3, 4));
  p.setPen(Pen(kRed, 1.5));
  p.drawEllipse(at + QPointF(-4.5, 7), 3, 3);
  p.drawEllipse(at + QPointF(4.5, 7), 3, 3);
}

void Pin(QPainter& p, QPointF at, const QColor& head) {
  p.setPen(Pen(kInk, 1.4));
  // A short stroke up and to the right, with a round head of radius 3.2 just past its end.
  p.drawLine(at, at + QPointF(4, -4));
  p.setBrush(head);
  p.drawEllipse(at + QPointF(5.5, -5.5), 3.2, 3.2);
}

void Check(QPainter& p, QPointF at, const QColor& colour) {
  p.setPen(Pen(colour, 2.2));
  // A short falling stroke and then a longer rising one, 2.2 units thick so it stands out over a
  // session.
  p.drawLine(at, at + QPointF(3, 3));
  p.drawLine(at + QPointF(3, 3), at + QPointF(9, -4));
}

// The layouts: the workspace area with its data part and solution part.
void Layout(QPainter& p, bool data, bool solution) {
  const QRectF frame(2.5, 3.5, 19, 17);
  p.setPen(Pen(kInk));
  p.setBrush(kPaper);
  p.drawRect(frame);
  // Where the data part ends: at 12 with both parts, at the frame's bottom (20.5) with data only,
  // at its top (3.5) with solution only. With data only, the blue fill runs from 4.2 to 20.5; with
  // solution only, the yellow fill runs from 4.1 to 20.
  const double split = data && solution ? 12 : data ? 20.5 : 3.5;
  if (data) p.fillRect(QRectF(3.2, 4.2, 17.6, split - 4.2), kLightBlue);
  if (solution) p.fillRect(QRectF(3.2, split + 0.6, 17.6, 20 - split - 0.6), kYellow);
  // The dividing line is drawn only when both parts are shown.
  if (data && solution) {
    p.setPen(Pen(kInk, 1));
    p.drawLine(QPointF(2.5, split), QPointF(21.5, split));
  }
}

using Painter = std::function<void(QPainter&)>;

const std::map<std::string_view, Painter>& Painters() {
  // A function-local static, built once on first use. Its keys are string_views of string
  // literals, which last for the whole program.
  static const std::map<std::string_view, Painter> painters = {
      {"SpeedButtonNuevo",
       [](QPainter& p) {
         Page(p, QRectF(5, 2.5, 14, 19));
         p.setPen(Pen(kGreen, 2));
         p.drawLine(QPointF(16, 15), QPointF(16, 21));
         p.drawLine(QPointF(13, 18), QPointF(19, 18));
       }},
      {"SpeedButtonAbrir",
       [](QPainter& p) {
         p.setPen(Pen(kInk));
         p.setBrush(kYellow.darker(110));
         p.drawRect(QRectF(2.5, 6.5, 17, 13));
         p.fillRect(QRectF(3, 5, 7, 2), kYellow.darker(110));
         QPainterPath front;
         front.moveTo(5, 10.5);
         front.lineTo(22, 10.5);
         front.lineTo(19.5, 19.5);
         front.lineTo(2.5, 19.5);
         front.closeSubpath();
         p.setBrush(kYellow);
         p.drawPath(front);
       }},
      {"SpeedButtonSalvar",
       [](QPainter& p) {
         p.setPen(Pen(kInk));
         p.setBrush(kBlue);
         p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 1.5, 1.5);
         p.setBrush(kPaper);
         p.drawRect(QRectF(6.5, 3.5, 11, 6.5));
         p.fillRect(QRectF(14, 4.5, 2, 4), kInk);
         p.setBrush(kLightBlue);
         p.drawRect(QRectF(6.5, 13, 11, 7.5));
       }},
      {"SpeedButtonNuevaSol",
       [](QPainter& p) {
         Grid(p, QRectF(2.5, 5.5, 16, 14), 4, 4, kYellow);
         p.setPen(Pen(kOrange, 1.8));
         const QPointF c(18.5, 5.5);
         // Each pass draws a 4-unit ray and its opposite, so four passes give eight rays 45
         // degrees apart around the grid's top-right corner.
         for (int i = 0; i < 4; ++i) {
           QLineF ray(c, c + QPointF(4, 0));
           ray.setAngle(i * 45.0);
           p.drawLine(QLineF(c, ray.p2()));
           ray.setAngle(i * 45.0 + 180);
           p.drawLine(QLineF(c, ray.p2()));
         }
       }},
      {"SpeedButton9",
       [](QPainter& p) {
         p.setPen(Pen(kInk));
         p.setBrush(kPaper);
         p.drawRect(QRectF(7, 2.5, 10, 7));
         p.setBrush(kGrey.lighter(130));
         p.drawRoundedRect(QRectF(2.5, 9, 19, 8.5), 1.5, 1.5);
         p.setBrush(kPaper);
         p.drawRect(QRectF(6.5, 14.5, 11, 7));
         p.setPen(Pen(kGrey, 1));
         p.drawLine(QPointF(8.5, 17.5), QPointF(15.5, 17.5));
         p.drawLine(QPointF(8.5, 19.5), QPointF(13.5, 19.5));
         p.fillRect(QRectF(17.5, 11, 2, 1.5), kGreen);
       }},
      {"SBLayout1", [](QPainter& p) { Layout(p, true, true); }},
      {"SBLayout2", [](QPainter& p) { Layout(p, true, false); }},
      {"SBLayout3", [](QPainter& p) { Layout(p, false, true); }},
      {"SpeedButtonCorta", [](QPainter& p) { Scissors(p, QPointF(12, 12)); }},
      {"SpeedButtonCopia",
       [](QPainter& p) {
         Page(p, QRectF(3, 2.5, 11, 14));
         Page(p, QRectF(10, 7.5, 11, 14));
       }},
      {"SpeedButtonPega",
       [](QPainter& p) {
         p.setPen(Pen(kInk));
         p.setBrush(kOrange.lighter(120));
         p.drawRoundedRect(QRectF(3.5, 4, 13, 17), 1.5, 1.5);
         p.setBrush(kGrey.lighter(140));
         p.drawRect(QRectF(7, 2.5, 6, 3.5));
         Page(p, QRectF(11, 9.5, 10, 12));
       }},
      {"SpeedButtonBusca",
       [](QPainter& p) {
         p.setPen(Pen(kInk, 2));
         p.setBrush(kLightBlue);
         p.drawEllipse(QPointF(10, 10), 6, 6);
         p.setPen(Pen(kInk, 3));
         p.drawLine(QPointF(14.5, 14.5), QPointF(20.5, 20.5));
       }},
      {"SpeedButtonFiltro",
       [](QPainter& p) {
         QPainterPath funnel;
         funnel.moveTo(3, 4);
         funnel.lineTo(21, 4);
         funnel.lineTo(14, 12.5);
         funnel.lineTo(14, 20);
         funnel.lineTo(10, 18);
         funnel.lineTo(10, 12.5);
         funnel.closeSubpath();
         p.setPen(Pen(kInk));
         p.setBrush(kBlue.lighter(150));
         p.drawPath(funnel);
       }},
      {"SpeedButtonEditar",
       [](QPainter& p) {
         Session(p, QRectF(2.5, 11.5, 13, 9), kLightBlue);
         // The pencil is drawn in a translated and rotated frame; save and restore keep that frame
         // from reaching anything drawn afterwards.
         p.save();
         p.translate(15, 9);
         p.rotate(45);
         p.setPen(Pen(kInk));
         p.setBrush(kYellow);
         // In the rotated frame the body runs from -9 to 4 along the axis and the tip from 4 to
         // 7.5, so the point ends toward the session.
         p.drawRect(QRectF(-2, -9, 4, 13));
         p.setBrush(kInk);
         QPainterPath tip;
         tip.moveTo(-2, 4);
         tip.lineTo(2, 4);
         tip.lineTo(0, 7.5);
         tip.closeSubpath();
         p.drawPath(tip);
         p.restore();
       }},
      {"SpeedButtonQuitar",
       [](QPainter& p) {
         Grid(p, QRectF(2.5, 2.5, 13, 13), 3, 3);
         Scissors(p, QPointF(16.5, 13.5));
       }},
      {"SpeedButtonPoner",
       [](QPainter& p) {
         Grid(p, QRectF(2.5, 9.5, 19, 12), 4, 3, kPaper);
         Session(p, QRectF(12, 2, 7.5, 5.5), kLightBlue);
         Arrow(p, QPointF(15.75, 7.5), QPointF(15.75, 14), kGreen);
       }},
      {"SpeedButtonFijar",
       [](QPainter& p) {
         Session(p, QRectF(2.5, 9.5, 14, 11), kLightBlue);
         Pin(p, QPointF(12, 12), kRed);
       }},
      {"SpeedButtonfijartodo",
       [](QPainter& p) {
         Session(p, QRectF(2.5, 4.5, 10, 7), kLightBlue);
         Session(p, QRectF(2.5, 13.5, 10, 7), kLightBlue);
         Pin(p, QPointF(9, 8), kRed);
         Pin(p, QPointF(9, 17), kRed);
         Pin(p, QPointF(15, 12.5), kRed);
       }},
      {"SpeedButtonFijarhorario",
       [](QPainter& p) {
         Grid(p, QRectF(2.5, 4.5, 16, 16), 4, 4);
         p.setPen(Pen(kInk, 1.3));
         p.setBrush(kYellow);
         p.drawRect(QRectF(14, 12.5, 8, 7));
         p.setBrush(Qt::NoBrush);
         // Qt takes arc angles in sixteenths of a degree, so 0 to 180 * 16 is the upper half of
         // the ellipse, standing above the yellow box.
         p.drawArc(QRectF(15.5, 8.5, 5, 7), 0, 180 * 16);
       }},
      {"SpeedButtonMarcar",
       [](QPainter& p) {
         Session(p, QRectF(2.5, 6.5, 15, 12), kLightBlue);
         Check(p, QPointF(11, 13), kGreen);
       }},
      {"SpeedButtonMarcartodo",
       [](QPainter& p) {
         Session(p, QRectF(2.5, 3.5, 12, 8), kLightBlue);
         Session(p, QRectF(2.5, 13, 12, 8), kLightBlue);
         Check(p, QPointF(11, 7.5), kGreen);
         Check(p, QPointF(11, 17), kGreen);
       }},
      {"SpeedButtonPermutar",
       [](QPainter& p) {
         Session(p, QRectF(2.5, 2.5, 7, 6), kLightBlue);
         Session(p, QRectF(14.5, 2.5, 7, 6), kYellow);
         Session(p, QRectF(8.5, 15.5, 7, 6), kGreen.lighter(170));
         Arrow(p, QPointF(10.5, 5.5), QPointF(14, 5.5), kBlue);
         Arrow(p, QPointF(17.5, 9), QPointF(14.5, 15), kBlue);
         Arrow(p, QPointF(8.5, 17.5), QPointF(5.5, 9.5), kBlue);
       }},
      {"SpeedButtonIntercambiar",
       [](QPainter& p) {
         Session(p, QRectF(2.5, 8.5, 7, 7), kLightBlue);
         Session(p, QRectF(14.5, 8.5, 7, 7), kYellow);
         Arrow(p, QPointF(6, 7), QPointF(17.5, 4), kBlue);
         Arrow(p, QPointF(18, 17), QPointF(6.5, 20), kBlue);
       }},
      {"SpeedButtonConfCelda",
       [](QPainter& p) {
         p.setPen(Pen(kInk));
         p.setBrush(kPaper);
         p.drawRect(QRectF(2.5, 2.5, 15, 15));
         p.setPen(Pen(kBlue, 1.6));
         p.drawLine(QPointF(5, 6.5), QPointF(15, 6.5));
         p.setPen(Pen(kGrey, 1.4));
         p.drawLine(QPointF(5, 10), QPointF(12, 10));
         p.drawLine(QPointF(5, 13.5), QPointF(14, 13.5));
         p.setPen(Pen(kInk, 1.2));
         p.setBrush(kGrey.lighter(120));
         const QPointF c(17.5, 17.5);
         // Eight 5.5-unit spokes 45 degrees apart. The 3.8-unit disc drawn over them hides their
         // inner parts so only teeth remain, and the small paper disc marks the centre.
         for (int i = 0; i < 8; ++i) {
           QLineF tooth(c, c + QPointF(5.5, 0));
           tooth.setAngle(i * 45.0);
           p.drawLine(tooth);
         }
         p.drawEllipse(c, 3.8, 3.8);
         p.setBrush(kPaper);
         p.drawEllipse(c, 1.5, 1.5);
       }},
      {"SpeedButtonCopiaClip",
       [](QPainter& p) {
         p.setPen(Pen(kInk));
         p.setBrush(kOrange.lighter(120));
         p.drawRoundedRect(QRectF(3.5, 3.5, 17, 18), 1.5, 1.5);
         p.setBrush(kGrey.lighter(140));
         p.drawRect(QRectF(8.5, 2, 7, 3.5));
         Grid(p, QRectF(6, 8, 12, 11), 3, 3);
       }},
      {"SpeedButtonCopiar",
       [](QPainter& p) {
         Session(p, QRectF(2.5, 3.5, 11, 8), kLightBlue);
         Session(p, QRectF(10.5, 12.5, 11, 8), kLightBlue);
         Arrow(p, QPointF(8, 12), QPointF(9.5, 16.5), kGreen);
       }},
  };
  return painters;
}

// The picture of a command that cannot be run: grey and faint. The style's
// own disabled picture only greys it, and a picture drawn in greys (the
// printer) then looks as it does when the command can be run.
QPixmap Faded(const QPixmap& pixmap) {
  // Converted to ARGB32 so each scan line can be read and written directly as QRgb values.
  QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // Each pixel's grey level is halved and raised by 96, so black becomes 96 and white 223: the
      // shapes stay but the contrast drops. Alpha is cut to two fifths, so an opaque 255 becomes
      // 102 and a transparent 0 stays 0.
      const int grey = 96 + qGray(line[x]) / 2;
      line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 2 / 5);
    }
  }
  return QPixmap::fromImage(image);
}

}  // namespace

QIcon SpeedButtonIcon(std::string_view button) {
  const auto at = Painters().find(button);
  if (at == Painters().end()) return {};
  QIcon icon;
  // Both sizes go into one icon, which lets Qt pick the 48-pixel picture where more pixels are
  // wanted. The painter is scaled by the same factor so every picture keeps its 24-unit
  // coordinates.
  for (int scale : {1, kScale}) {
    QPixmap pixmap(kGrid * scale, kGrid * scale);
    // A new QPixmap's content is undefined, so it is cleared to transparent before anything is
    // drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    at->second(painter);
    // Painting is ended before the pixmap is added to the icon and faded, so both copies hold the
    // finished picture.
    painter.end();
    icon.addPixmap(pixmap);
    icon.addPixmap(Faded(pixmap), QIcon::Disabled);
  }
  return icon;
}
