// Readable Qt strings in GoogleTest failure messages.
#pragma once

#include <QString>
#include <ostream>

inline void PrintTo(const QString &clstrText, std::ostream *pclOut)
{
  *pclOut << '"' << clstrText.toStdString() << '"';
}
