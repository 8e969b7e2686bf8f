// The parts a slot-table panel (job editor, search panel) builds its rows
// from; a rebuild deletes them newest first, slots before the layouts that
// hold them.
#pragma once

#include <QBoxLayout>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

inline void SlotPanel_Clear(QList<QPointer<QObject>> &clSlots, int iSlotCount, QList<QBoxLayout *> &clRows,
                            QList<QBoxLayout *> &clGroups, QList<QWidget *> &clContainers)
{
  for (int i = clSlots.size() - 1; i >= 0; --i)
    delete clSlots[i].data();
  for (int i = clRows.size() - 1; i >= 0; --i)
    delete clRows[i];
  for (int i = clGroups.size() - 1; i >= 0; --i)
    delete clGroups[i];
  for (int i = clContainers.size() - 1; i >= 0; --i)
    delete clContainers[i];
  clRows.clear();
  clGroups.clear();
  clContainers.clear();
  clSlots.clear();
  for (int i = 0; i < iSlotCount; ++i)
    clSlots.append(nullptr);
}
