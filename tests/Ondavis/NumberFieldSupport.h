// The one way number fields read what the operator types: every spin box a
// shown one (either decimal mark, no digit groups), every masked line edit
// one whose groups take a decimal mark. Checked over whole windows, so a new
// plain field fails wherever it appears.
#pragma once

#include "QWidget/FrequencySpinBox.h"
#include "QWidget/HzSpinBox.h"
#include "QWidget/ShownSpinBox.h"

#include <QAbstractSpinBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace NumberFieldTest
{
inline void ExpectOneReader(const QWidget *pclTop, const QString &clstrWhere)
{
  for (QAbstractSpinBox *pclBox : pclTop->findChildren<QAbstractSpinBox *>())
  {
    if (qobject_cast<QDateTimeEdit *>(pclBox) != nullptr || !pclBox->isVisibleTo(pclTop))
      continue; // times, no numbers; or a box no one can type into
    const bool bOne = qobject_cast<QShownSpinBox *>(pclBox) || qobject_cast<QShownDoubleSpinBox *>(pclBox) ||
                      qobject_cast<QHzSpinBox *>(pclBox) || qobject_cast<QFrequencySpinBox *>(pclBox);
    EXPECT_TRUE(bOne) << clstrWhere.toStdString() << ": " << pclBox->metaObject()->className() << " "
                      << pclBox->toolTip().toStdString();
  }
  for (QLineEdit *pclEdit : pclTop->findChildren<QLineEdit *>())
  {
    if (!pclEdit->inputMask().isEmpty() && pclEdit->isVisibleTo(pclTop) &&
        qobject_cast<QAbstractSpinBox *>(pclEdit->parentWidget()) == nullptr)
    {
      EXPECT_TRUE(Shown_TakesDecimalMarkInGroups(pclEdit))
          << clstrWhere.toStdString() << ": mask " << pclEdit->inputMask().toStdString();
    }
  }
}
} // namespace NumberFieldTest
