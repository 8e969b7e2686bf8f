// The recorder composes its status text in its own language and sends it as
// text; the viewer shows it in the viewer's language. Known phrases of the
// recorder are found in the text and replaced by their translation, their
// values (names, numbers, times, tags) carried over as they came. Anything
// not known stays as it is.
#pragma once

#include <QString>

// The status text with every known recorder phrase in the current language.
QString RecorderStatus_Translate(const QString &clstrText);

// The state column's word for a status tag without its brackets ("WORK"),
// in the current language; an unknown tag in lower case.
QString RecorderStatus_TagText(const QString &clstrTag);
