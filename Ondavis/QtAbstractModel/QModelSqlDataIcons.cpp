// The measurement tree's node images, drawn in code at 16 x 16 so the tree
// needs no image files. Needs a GUI application (pixmaps).
#include "QModelSqlData.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace
{
// The helpers below share these colours. Each helper sets the pen and brush it needs, because the
// painter keeps whatever the previous drawing step left.
const QColor INK(40, 40, 40);
const QColor SHEET(250, 250, 245);
const QColor HEAD(200, 60, 50);
const QColor TRACE(30, 110, 200);
const QColor MARK(40, 170, 60);

// The size is in pixels, so the text fits the 16-pixel image whatever the screen's resolution. The
// font and pen stay changed on the painter, which is why the callers draw their text last.
void Raw_Text(QPainter &clPainter, const QRect &clRect, const QString &clstrText, int iPixel)
{
  QFont clFont = clPainter.font();
  clFont.setPixelSize(iPixel);
  clFont.setBold(true);
  clPainter.setFont(clFont);
  clPainter.setPen(INK);
  clPainter.drawText(clRect, Qt::AlignCenter, clstrText);
}

// A calendar sheet: red head with two rings, white page, a text below.
void Raw_Calendar(QPainter &clPainter, const QString &clstrText)
{
  clPainter.setPen(INK);
  clPainter.setBrush(SHEET);
  clPainter.drawRect(1, 2, 13, 13);
  // The head lies inside the frame, from x 2 to 14 and y 3 to 6. The rings come after it because
  // the fill would cover their lower part.
  clPainter.fillRect(2, 3, 12, 3, HEAD);
  clPainter.drawLine(4, 1, 4, 4);
  clPainter.drawLine(11, 1, 11, 4);
  Raw_Text(clPainter, QRect(1, 6, 14, 9), clstrText, 7);
}

// A clock face in the upper part, digits below.
void Raw_Clock(QPainter &clPainter, const QString &clstrDigits, int iHand)
{
  clPainter.setPen(INK);
  clPainter.setBrush(SHEET);
  clPainter.drawEllipse(QRectF(3.5, 0.5, 9, 9));
  const QPointF clCentre(8, 5);
  // This hand points straight up in all three clock images; only the red one differs.
  clPainter.drawLine(clCentre, QPointF(8, 2));
  // The hand that the level stands for points to a different place.
  const QPointF aclEnds[] = {QPointF(10.5, 5), QPointF(10, 7), QPointF(6, 7.5)};
  // iHand indexes the three end points without a check, so it must be 0, 1 or 2: hour, minute and
  // second in SqlTreeIcon.
  clPainter.setPen(QPen(HEAD, 1.2));
  clPainter.drawLine(clCentre, aclEnds[iHand]);
  Raw_Text(clPainter, QRect(0, 9, 16, 7), clstrDigits, 7);
}

void Raw_Spectrum(QPainter &clPainter, const QRectF &clArea, const QColor &clColour)
{
  clPainter.setPen(INK);
  // drawPath fills with the current brush, so a brush left over from another shape would colour
  // the area under the trace.
  clPainter.setBrush(Qt::NoBrush);
  clPainter.drawLine(clArea.bottomLeft(), clArea.bottomRight());
  static const double adLevels[] = {0.2, 0.3, 0.25, 0.5, 0.95, 0.6, 0.3, 0.35, 0.2, 0.25};
  QPainterPath clPath;
  const int iCount = int(sizeof adLevels / sizeof adLevels[0]);
  for (int i = 0; i < iCount; ++i)
  {
    const QPointF clPoint(clArea.left() + clArea.width() * i / (iCount - 1),
                          clArea.bottom() - clArea.height() * adLevels[i]);
    // Without the moveTo the path would start with a line from the image's origin.
    if (i == 0)
      clPath.moveTo(clPoint);
    else
      clPath.lineTo(clPoint);
  }
  clPainter.setPen(QPen(clColour, 1.2));
  clPainter.drawPath(clPath);
}

// Antenna at the left, a small digit display at the right, a label below.
void Raw_Receiver(QPainter &clPainter, const QString &clstrLabel)
{
  clPainter.setPen(INK);
  clPainter.drawLine(3, 2, 3, 9);
  clPainter.drawLine(1, 2, 3, 5);
  clPainter.drawLine(5, 2, 3, 5);
  clPainter.fillRect(6, 2, 9, 6, QColor(20, 60, 20));
  clPainter.setPen(MARK);
  clPainter.drawLine(7, 5, 14, 5);
  clPainter.drawLine(9, 3, 9, 7);
  clPainter.drawLine(12, 3, 12, 7);
  // An empty label selects the carrier line. Otherwise the label is centred on x = 8 and set by
  // length: "TETRA" gets 5 pixels, "DMR" gets 6.
  if (clstrLabel.isEmpty())
  {
    // A single carrier.
    clPainter.setPen(QPen(TRACE, 1.2));
    clPainter.drawLine(QPointF(2, 14.5), QPointF(14, 14.5));
    clPainter.drawLine(QPointF(8, 14.5), QPointF(8, 9.5));
  }
  else
    Raw_Text(clPainter, QRect(-1, 9, 18, 7), clstrLabel, clstrLabel.size() > 3 ? 5 : 6);
}
} // namespace

QIcon SqlTreeIcon(EnumSqlTreeIcon eIcon)
{
  QPixmap clPixmap(16, 16);
  // A new pixmap's content is undefined until it is filled.
  clPixmap.fill(Qt::transparent);
  QPainter clPainter(&clPixmap);
  clPainter.setRenderHint(QPainter::Antialiasing, true);
  switch (eIcon)
  {
  case SqlIcon_Location:
  {
    // A mast with radio waves.
    clPainter.setPen(QPen(INK, 1.2));
    clPainter.drawLine(QPointF(8, 5), QPointF(5, 15));
    clPainter.drawLine(QPointF(8, 5), QPointF(11, 15));
    clPainter.drawLine(QPointF(6, 11), QPointF(10, 11));
    clPainter.setBrush(HEAD);
    clPainter.drawEllipse(QPointF(8, 4), 1.5, 1.5);
    clPainter.setBrush(Qt::NoBrush);
    clPainter.setPen(QPen(TRACE, 1.0));
    // Arc angles count in sixteenths of a degree from three o'clock, so -45 and 135 with a span of
    // 90 open to the right and left. Both circles centre on the mast's tip at (8, 4), with radius
    // 3 and 6.
    for (int iWave = 1; iWave <= 2; ++iWave)
    {
      const QRectF clArc(8 - 3.0 * iWave, 4 - 3.0 * iWave, 6.0 * iWave, 6.0 * iWave);
      clPainter.drawArc(clArc, -45 * 16, 90 * 16);
      clPainter.drawArc(clArc, 135 * 16, 90 * 16);
    }
    break;
  }
  case SqlIcon_Record:
    Raw_Calendar(clPainter, QStringLiteral("yy"));
    break;
  case SqlIcon_Date:
    Raw_Calendar(clPainter, QStringLiteral("31"));
    break;
  case SqlIcon_Hour:
    Raw_Clock(clPainter, QStringLiteral("hh"), 0);
    break;
  case SqlIcon_Minute:
    Raw_Clock(clPainter, QStringLiteral("mm"), 1);
    break;
  case SqlIcon_Second:
    Raw_Clock(clPainter, QStringLiteral("ss"), 2);
    break;
  case SqlIcon_Several:
    Raw_Spectrum(clPainter, QRectF(4.5, 0.5, 11, 7), TRACE);
    Raw_Spectrum(clPainter, QRectF(0.5, 8.5, 11, 7), TRACE);
    break;
  case SqlIcon_Spectrum:
    Raw_Spectrum(clPainter, QRectF(0.5, 1.5, 15, 13), TRACE);
    break;
  case SqlIcon_SpectrumFind:
    // The band goes below the trace and spans x 7 to 10, so the peak at x = 7.17 stands inside it.
    clPainter.fillRect(QRectF(7, 2, 3, 12.5), MARK);
    Raw_Spectrum(clPainter, QRectF(0.5, 1.5, 15, 13), TRACE);
    break;
  case SqlIcon_Carrier:
    Raw_Receiver(clPainter, QString());
    break;
  case SqlIcon_Tetra:
    Raw_Receiver(clPainter, QStringLiteral("TETRA"));
    break;
  case SqlIcon_Dmr:
    Raw_Receiver(clPainter, QStringLiteral("DMR"));
    break;
  // The count is no image of its own; asking for it gives a fully transparent icon.
  case SqlIcon_Count:
    break;
  }
  // The painter has to let go of the pixmap before the icon takes its copy.
  clPainter.end();
  return QIcon(clPixmap);
}
