// The program's picture: a green spectrum trace with a peak over a dark
// rounded screen, drawn at any size. The build renders it into the icon
// resource; the program draws it itself when the resource is missing.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPainterPath>

inline QImage OndavisIcon_Picture(int iSize)
{
  QImage clImage(iSize, iSize, QImage::Format_RGBA8888);
  clImage.fill(Qt::transparent);
  QPainter clPainter(&clImage);
  clPainter.setRenderHint(QPainter::Antialiasing);
  // Drawn on a 48-unit grid; readable at 16 pixels too.
  clPainter.scale(iSize / 48.0, iSize / 48.0);
  clPainter.setPen(QPen(QColor(0x20, 0x30, 0x40), 2));
  clPainter.setBrush(QColor(0x10, 0x18, 0x28));
  clPainter.drawRoundedRect(QRectF(2, 2, 44, 44), 7, 7);
  QPainterPath clTrace;
  const double adLevels[] = {36, 35, 36, 33, 34, 26, 10, 24, 33, 35, 30, 21, 29, 35, 36, 35};
  for (int i = 0; i < 16; ++i)
  {
    const QPointF clPoint(7 + i * 34.0 / 15, adLevels[i]);
    if (i == 0)
      clTrace.moveTo(clPoint);
    else
      clTrace.lineTo(clPoint);
  }
  QPainterPath clFill = clTrace;
  clFill.lineTo(41, 40);
  clFill.lineTo(7, 40);
  clFill.closeSubpath();
  clPainter.setPen(Qt::NoPen);
  clPainter.setBrush(QColor(0x2E, 0x8B, 0x57, 0x90));
  clPainter.drawPath(clFill);
  clPainter.setPen(QPen(QColor(0x7C, 0xFC, 0x00), 2));
  clPainter.setBrush(Qt::NoBrush);
  clPainter.drawPath(clTrace);
  return clImage;
}
