// The panel's seven toolbar icons: one colour with alpha, a symbol inside a
// rounded square frame, 20 x 20 pixels.
#include "WidgetDevice.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

// Draws one icon with QPainter on a transparent image: first the frame shared by all icons, then
// the symbol chosen by iIcon with a thicker pen. An index outside the enum gives the empty image
// without a frame.
QImage QWidgetDevice::Raw_IconImage(int iIcon)
{
  QImage clImage(20, 20, QImage::Format_RGBA8888);
  clImage.fill(Qt::transparent);
  if (iIcon < 0 || iIcon >= Icon_Count)
    return clImage;
  const QColor clColour(0x8D, 0xBB, 0xD7);
  QPainter clPainter(&clImage);
  clPainter.setRenderHint(QPainter::Antialiasing);
  QPen clPen(clColour, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  clPainter.setPen(clPen);
  clPainter.setBrush(Qt::NoBrush);
  // The pen is centred on the outline, so the 1.5 wide stroke runs from 0.25 to 19.75 and is not
  // cut off at the image edge.
  clPainter.drawRoundedRect(QRectF(1.0, 1.0, 18.0, 18.0), 4.0, 4.0);
  clPen.setWidthF(2.0);
  clPainter.setPen(clPen);
  switch (iIcon)
  {
  case Icon_New:
  case Icon_Edit:
    clPainter.drawLine(QPointF(10.0, 5.5), QPointF(10.0, 14.5));
    clPainter.drawLine(QPointF(5.5, 10.0), QPointF(14.5, 10.0));
    break;
  case Icon_Delete:
    clPainter.drawLine(QPointF(5.5, 10.0), QPointF(14.5, 10.0));
    break;
  case Icon_Update:
  {
    // Angles are in sixteenths of a degree, counter-clockwise from the right: from 100 over 280
    // degrees to 20. The gap at the upper right leaves room for the arrow head.
    clPainter.drawArc(QRectF(5.0, 5.0, 10.0, 10.0), 100 * 16, 280 * 16);
    QPainterPath clHead;
    clHead.moveTo(9.0, 3.0);
    clHead.lineTo(12.5, 5.2);
    clHead.lineTo(9.0, 7.5);
    clHead.closeSubpath();
    clPainter.setBrush(clColour);
    clPainter.drawPath(clHead);
    break;
  }
  case Icon_Connect:
  case Icon_Disconnect:
  {
    // Plug on the left, socket on the right; apart when disconnected.
    const qreal dGap = iIcon == Icon_Connect ? 0.0 : 2.5;
    clPainter.setBrush(clColour);
    // Connected, the prongs end at 11.0, where the socket begins. With a gap of 2.5 they end at
    // 8.5 and the socket starts at 13.5.
    clPainter.drawRect(QRectF(5.0 - dGap, 7.5, 4.0, 5.0));
    clPainter.drawLine(QPointF(9.0 - dGap, 8.7), QPointF(11.0 - dGap, 8.7));
    clPainter.drawLine(QPointF(9.0 - dGap, 11.3), QPointF(11.0 - dGap, 11.3));
    clPainter.setBrush(Qt::NoBrush);
    clPainter.drawRect(QRectF(11.0 + dGap, 7.0, 4.0, 6.0));
    break;
  }
  case Icon_Freeze:
  {
    clPainter.drawLine(QPointF(6.0, 6.0), QPointF(6.0, 14.0));
    QPainterPath clPlay;
    clPlay.moveTo(9.5, 6.0);
    clPlay.lineTo(15.0, 10.0);
    clPlay.lineTo(9.5, 14.0);
    clPlay.closeSubpath();
    clPainter.setBrush(clColour);
    clPainter.setPen(QPen(clColour, 1.0));
    clPainter.drawPath(clPlay);
    break;
  }
  default:
    break;
  }
  // The painter would otherwise outlive the return statement and still be active on the image
  // being handed back.
  clPainter.end();
  return clImage;
}
