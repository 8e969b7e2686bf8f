// Light or dark, for a Qt (6.4) that has no colour-scheme API: the scheme is
// read from the palette (dark when the window is darker than its text), Fusion
// palettes for both are built here, and a change of the application palette
// is announced again.
#pragma once

#include <QObject>
#include <QPalette>

class CColorScheme : public QObject
{
  Q_OBJECT
public:
  enum EnumScheme
  {
    Scheme_Light,
    Scheme_Dark
  };

  static EnumScheme FromPalette(const QPalette &clPalette);
  // Fusion's own light palette, and a dark one in the same roles.
  static QPalette LightPalette();
  static QPalette DarkPalette();
  // Contrast of two colours as the ratio of their relative luminances
  // (1 to 21); text reads well from 4.5 on.
  static double ContrastRatio(const QColor &clFirst, const QColor &clSecond);
  // clWanted when it stands out on clBackground, else black or white,
  // whichever stands out more.
  static QColor ReadableOn(const QColor &clBackground, const QColor &clWanted);

  // Watches the application palette while it lives.
  explicit CColorScheme(QObject *pclParent = nullptr);
  EnumScheme Current() const { return m_eScheme; }

signals:
  void Signal_SchemeChanged(CColorScheme::EnumScheme eScheme);

protected:
  bool eventFilter(QObject *pclWatched, QEvent *pclEvent) override;

private:
  EnumScheme m_eScheme = Scheme_Light;
};
