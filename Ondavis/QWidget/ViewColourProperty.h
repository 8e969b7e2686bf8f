// The read and write functions of a diagram view's colour property: entry
// index of the view's colour table; a written colour is taken over at the
// next paint, which the changed flag asks for.
#pragma once

#include <QColor>

#define VIEW_COLOUR_PROPERTY(name, table, changed, index)                                                              \
  QColor name() const                                                                                                  \
  {                                                                                                                    \
    return table[index];                                                                                               \
  }                                                                                                                    \
  void set##name(const QColor &clValue)                                                                                \
  {                                                                                                                    \
    table[index] = clValue;                                                                                            \
    changed = true;                                                                                                    \
  }
