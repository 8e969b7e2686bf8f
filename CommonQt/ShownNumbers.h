// Numbers as the operator reads them: in the language the program shows
// (Qt's default locale follows the language chosen in View > Language), with
// its decimal point and without digit grouping, as the number fields show
// them. Files, CSV and the link keep their own fixed formats.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// The shown language's locale, digit grouping off.
QLocale Shown_Locale();

// "." or "," (German).
QString Shown_DecimalPoint();

// Like QString::number, in the shown language: 'f', 'e' or 'g' with a
// precision (QLocale::FloatingPointShortest for the shortest exact text).
QString Shown_Number(double dValue, char cFormat = 'g', int iPrecision = 6);

// A number typed into a field: a comma or a point is the decimal mark in
// every language (no field groups digits), blanks around it allowed. False
// (and *pdValue untouched) when the text is no finite number, or has two marks.
bool Shown_ReadNumber(const QString &clstrText, double *pdValue);

// True for a character Shown_ReadNumber takes as the decimal mark.
bool Shown_IsDecimalMark(QChar c);

// A time as QDateTime::toString writes it, with the shown decimal mark in
// front of the milliseconds: the format writes ".zzz" for them.
QString Shown_Time(const QDateTime &clTime, const QString &clstrFormat);
