// A text the viewer composes now and shows later (a location's status line,
// kept until its next state change): held as its untranslated phrase and its
// values and put together when it is read, so that it reads in the language
// chosen then, not in the one of the moment it was composed.
#pragma once

#include <QList>
#include <QString>

class CDeferredText
{
public:
  CDeferredText() = default;
  // Shown as it came: a peer's, a socket's or a library's own words, a number.
  CDeferredText(const QString &clstrPlain) : m_clstrPlain(clstrPlain) {}
  // The phrase pszSource of context pszContext (marked for the catalogue with
  // QT_TR_NOOP or QT_TRANSLATE_NOOP; it must outlive the text), its %1 to %9
  // filled with the values in one pass, so that a value holding "%1" stays as
  // it is. Without a context the phrase is a layout and is not translated.
  CDeferredText(const char *pszContext, const char *pszSource, const QList<CDeferredText> &clValues = {});
  // A number written when the text is read, with the decimal mark of the
  // language shown then (format and precision as QString::number).
  static CDeferredText Number(double dValue, char cFormat = 'g', int iPrecision = 6);
  // A counted phrase (marked with QT_TRANSLATE_N_NOOP): its %n written as
  // ullCount, its words in the form of that count in the language shown.
  static CDeferredText Counted(const char *pszContext, const char *pszSource, quint64 ullCount,
                               const QList<CDeferredText> &clValues = {});

  // The text in the current language.
  QString Text() const;
  bool IsEmpty() const { return !m_bNumber && !m_pszSource && m_clstrPlain.isEmpty(); }

private:
  const char *m_pszContext = nullptr;
  const char *m_pszSource = nullptr; // null: m_clstrPlain is the text
  QString m_clstrPlain;
  QList<CDeferredText> m_clValues;
  bool m_bNumber = false;
  bool m_bCounted = false;
  quint64 m_ullCount = 0;
  double m_dNumber = 0.0;
  char m_cFormat = 'g';
  int m_iPrecision = 6;
};
