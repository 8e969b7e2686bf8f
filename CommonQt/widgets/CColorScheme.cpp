/*
 * Turns palettes into a light or dark verdict and colours into readable pairs. The constructor
 * takes a first verdict from the application palette and then filters the application's events;
 * eventFilter renews m_eScheme before it emits the signal, so a slot that asks Current() gets the
 * new value. The static functions need no instance: ReadableOn rests on ContrastRatio, which rests
 * on RelativeLuminance, and keeps its results in a cache per thread.
 */
#include "CColorScheme.h"

#include <QApplication>
#include <QEvent>
#include <QStyle>
#include <QHash>
#include <QPair>
#include <QStyleFactory>
#include <cmath>
#include <memory>

// Compares HSL lightness (0 to 255) of the active colours: DarkPalette gives 53 against 240, so
// dark. Equal values count as light.
CColorScheme::EnumScheme CColorScheme::FromPalette(const QPalette &clPalette)
{
  return clPalette.color(QPalette::Window).lightness() < clPalette.color(QPalette::WindowText).lightness()
             ? Scheme_Dark
             : Scheme_Light;
}

QPalette CColorScheme::LightPalette()
{
  // The factory hands over ownership and returns null when the style is missing; then Qt derives a
  // palette from one light grey button colour.
  const std::unique_ptr<QStyle> pclFusion(QStyleFactory::create(QStringLiteral("Fusion")));
  return pclFusion ? pclFusion->standardPalette() : QPalette(QColor(239, 239, 239));
}

QPalette CColorScheme::DarkPalette()
{
  const QColor clWindow(53, 53, 53);
  const QColor clBase(36, 36, 36);
  const QColor clText(240, 240, 240);
  const QColor clDisabled(127, 127, 127);
  const QColor clHighlight(42, 130, 218);
  QPalette clPalette;
  clPalette.setColor(QPalette::Window, clWindow);
  clPalette.setColor(QPalette::WindowText, clText);
  clPalette.setColor(QPalette::Base, clBase);
  clPalette.setColor(QPalette::AlternateBase, clWindow);
  clPalette.setColor(QPalette::ToolTipBase, clWindow);
  clPalette.setColor(QPalette::ToolTipText, clText);
  clPalette.setColor(QPalette::PlaceholderText, clDisabled);
  clPalette.setColor(QPalette::Text, clText);
  clPalette.setColor(QPalette::Button, clWindow);
  clPalette.setColor(QPalette::ButtonText, clText);
  clPalette.setColor(QPalette::BrightText, Qt::red);
  clPalette.setColor(QPalette::Link, clHighlight);
  clPalette.setColor(QPalette::Highlight, clHighlight);
  clPalette.setColor(QPalette::HighlightedText, Qt::black);
  clPalette.setColor(QPalette::Light, clWindow.lighter(150));
  clPalette.setColor(QPalette::Midlight, clWindow.lighter(125));
  clPalette.setColor(QPalette::Mid, clWindow.darker(125));
  clPalette.setColor(QPalette::Dark, clWindow.darker(150));
  clPalette.setColor(QPalette::Shadow, Qt::black);
  // setColor without a group fills all three groups, so the disabled colours have to come after
  // the general ones or they would be overwritten.
  for (const QPalette::ColorRole eRole : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    clPalette.setColor(QPalette::Disabled, eRole, clDisabled);
  clPalette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(80, 80, 80));
  clPalette.setColor(QPalette::Disabled, QPalette::HighlightedText, clDisabled);
  return clPalette;
}

CColorScheme::CColorScheme(QObject *pclParent) : QObject(pclParent)
{
  m_eScheme = FromPalette(QApplication::palette());
  if (qApp)
    qApp->installEventFilter(this);
}

bool CColorScheme::eventFilter(QObject *pclWatched, QEvent *pclEvent)
{
  // An application-wide filter sees the events of other objects too; the test for qApp limits this
  // to the application's own event. The signal follows each such event, even when the scheme stays
  // the same.
  if (pclWatched == qApp && pclEvent->type() == QEvent::ApplicationPaletteChange)
  {
    m_eScheme = FromPalette(QApplication::palette());
    emit Signal_SchemeChanged(m_eScheme);
  }
  return QObject::eventFilter(pclWatched, pclEvent);
}

namespace
{
constexpr double READABLE_CONTRAST = 4.5;

double RelativeLuminance(const QColor &clColour)
{
  // Undoes the sRGB gamma of one channel (0 to 1), since luminances add up only in linear light.
  // Alpha plays no part.
  const auto Channel = [](double dValue)
  { return dValue <= 0.03928 ? dValue / 12.92 : std::pow((dValue + 0.055) / 1.055, 2.4); };
  const QColor clRgb = clColour.toRgb();
  return 0.2126 * Channel(clRgb.redF()) + 0.7152 * Channel(clRgb.greenF()) + 0.0722 * Channel(clRgb.blueF());
}
} // namespace

double CColorScheme::ContrastRatio(const QColor &clFirst, const QColor &clSecond)
{
  const double dFirst = RelativeLuminance(clFirst);
  const double dSecond = RelativeLuminance(clSecond);
  // The 0.05 keeps the divisor above zero: white on black gives 1.05 / 0.05 = 21. The order of the
  // two colours does not matter.
  return (qMax(dFirst, dSecond) + 0.05) / (qMin(dFirst, dSecond) + 0.05);
}

QColor CColorScheme::ReadableOn(const QColor &clBackground, const QColor &clWanted)
{
  // Asked for every cell of every row update with the same few colours; the
  // contrasts (powers per channel) are worked out once per pair.
  thread_local QHash<QPair<QRgb, QRgb>, QColor> s_clChosen;
  const QPair<QRgb, QRgb> clKey(clBackground.rgba(), clWanted.isValid() ? clWanted.rgba() : 0u);
  // The key holds 8 bits per channel, so colours of another spec, which it may not represent
  // exactly, are worked out afresh.
  const bool bCacheable = clBackground.spec() == QColor::Rgb && (!clWanted.isValid() || clWanted.spec() == QColor::Rgb);
  if (bCacheable)
    if (const auto it = s_clChosen.constFind(clKey); it != s_clChosen.cend())
      return *it;
  QColor clChosen;
  if (clWanted.isValid() && ContrastRatio(clWanted, clBackground) >= READABLE_CONTRAST)
    clChosen = clWanted;
  else
  {
    const QColor clBlack(Qt::black);
    const QColor clWhite(Qt::white);
    // One of the two reaches 4.5 on every opaque background: at the worst luminance, about 0.18,
    // both give about 4.6. On the grey 53, 53, 53 white gives about 12.3 and black 1.7, so white
    // is taken.
    clChosen = ContrastRatio(clBlack, clBackground) >= ContrastRatio(clWhite, clBackground) ? clBlack : clWhite;
  }
  if (bCacheable)
  {
    // Bounds the memory when backgrounds vary a lot; a dropped entry is simply computed again.
    if (s_clChosen.size() > 1024)
      s_clChosen.clear();
    s_clChosen.insert(clKey, clChosen);
  }
  return clChosen;
}
