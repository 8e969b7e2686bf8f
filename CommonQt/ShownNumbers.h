// Numbers as the operator reads them: in the language the program shows
// (Qt's default locale follows the language chosen in View > Language), with
// its decimal point and without digit grouping, as the number fields show
// them. Files, CSV and the link keep their own fixed formats.
#pragma once

#include <QLocale>
#include <QString>

// The shown language's locale, digit grouping off.
QLocale Shown_Locale();

// "." or "," (German).
QString Shown_DecimalPoint();

// Like QString::number, in the shown language: 'f', 'e' or 'g' with a
// precision (QLocale::FloatingPointShortest for the shortest exact text).
QString Shown_Number(double dValue, char cFormat = 'g', int iPrecision = 6);

// A number typed in the shown language or with a point, blanks around it
// allowed, no digit grouping. False (and *pdValue untouched) when the text is
// no finite number.
bool Shown_ReadNumber(const QString &clstrText, double *pdValue);
