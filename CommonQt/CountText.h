// A counted text: one whose words take the form of a number in it ("1 Datei",
// "2 Dateien"). Its source is marked with QT_TRANSLATE_N_NOOP (or written with
// tr(source, nullptr, n)) and holds the number as %n; the catalogue gives a
// form per plural form of its language.
#pragma once

#include <QString>
#include <QtGlobal>

// The translation of pszSource in pszContext (disambiguation pszComment) in the form of ullCount, %n
// written as ullCount. Qt counts in int: a larger count picks its form by
// its last nine digits (every language's rules look no further) and is
// written whole.
QString Count_Translate(const char *pszContext, const char *pszSource, quint64 ullCount,
                        const char *pszComment = nullptr);
