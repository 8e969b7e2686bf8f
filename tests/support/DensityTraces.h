// Density-view traces shared by the density benchmark and the count tests: a
// slow sine of 30 dB around -100 dB with a 9 dB saw on top, shifted per trace,
// held within the levels an int8 can carry (-128 ... 127).
#pragma once

#include <QtGlobal>
#include <cmath>
#include <cstddef>
#include <vector>

inline std::vector<qint8> DensityTestTraces(quint32 ulTraces, quint32 ulPoints, quint32 ulFirst = 0)
{
  std::vector<qint8> ac(std::size_t(ulTraces) * ulPoints);
  for (quint32 t = 0; t < ulTraces; ++t)
  {
    const quint32 k = ulFirst + t;
    for (quint32 i = 0; i < ulPoints; ++i)
      ac[std::size_t(t) * ulPoints + i] =
          qint8(qMax(-128, -100 + int(30.0 * std::sin(double(i) / 200.0 + k * 0.1)) + int((i * 13 + k * 7) % 9)));
  }
  return ac;
}
