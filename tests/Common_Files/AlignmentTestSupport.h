// Alignment tables built in memory for tests: receivers with a few datasets
// that tell them apart, written to files through the real writer.
#pragma once

#include "CAlignmentFile.h"

#include <QFile>
#include <QString>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace AlignTest
{
// Appends a receiver with ucPresent datasets; dataset k has path byte k + 1
// and its one frequency entry at llTime * 10 + k.
inline StructAlignTable *AddReceiver(CAlignmentFile &clFile, StructAlignTableList &stList, const QByteArray &clName,
                                     qint64 llTime, quint8 ucPresent)
{
  StructAlignTable *pstTable = nullptr;
  EXPECT_EQ(clFile.AppendDevice(stList, pstTable), 0);
  if (!pstTable)
    return nullptr;
  std::memcpy(pstTable->acName, clName.constData(), size_t(std::min<qsizetype>(clName.size(), ALIGN_NAME)));
  pstTable->llAlignTime = llTime;
  pstTable->ucPresent = ucPresent;
  for (quint8 k = 0; k < ucPresent && k < pstTable->ucCapacity; ++k)
  {
    StructAlignDataset &stSet = pstTable->pDatasets[k];
    stSet.aucPath[0] = quint8(k + 1);
    stSet.usFrequencies = 1;
    stSet.astFrequencies[0].ullFrequency = quint64(llTime) * 10 + k;
  }
  return pstTable;
}

struct StructReceiver
{
  QByteArray clName;
  qint64 llTime;
};

// A file of one SDR type whose receivers carry as many datasets as the type
// holds (at most one).
inline bool WriteTable(const QString &clstrPath, quint8 ucSdrType, const std::vector<StructReceiver> &clReceivers)
{
  CAlignmentFile clFile(ucSdrType);
  const quint8 ucPresent = std::min<quint8>(1, CAlignmentFile::DatasetsOfType(ucSdrType));
  for (const StructReceiver &stReceiver : clReceivers)
    AddReceiver(clFile, clFile.Primary(), stReceiver.clName, stReceiver.llTime, ucPresent);
  return clFile.raw_saveListToFile(QFile::encodeName(clstrPath).constData()) == 0;
}

// Names and times of a file's receivers, in file order; empty when it does
// not load.
inline std::vector<std::pair<QByteArray, qint64>> ReadTable(const QString &clstrPath, quint8 *pucSdrType = nullptr)
{
  std::vector<std::pair<QByteArray, qint64>> clResult;
  CAlignmentFile clFile;
  if (clFile.raw_loadListFromFile(QFile::encodeName(clstrPath).constData(), clFile.Primary(), true) != 0)
    return clResult;
  if (pucSdrType)
    *pucSdrType = clFile.SdrType();
  for (const StructAlignNode *p = clFile.Primary().pHead; p; p = p->pNext)
    clResult.emplace_back(CAlignmentFile::TableName(*p->pTable), p->pTable->llAlignTime);
  return clResult;
}
} // namespace AlignTest
