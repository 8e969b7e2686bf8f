// Moving receiver tables between lists: the merge that replaces receivers of
// a driver's table with those of an imported file, and the texts of the codes.
#include "CAlignmentFile.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

QByteArray CAlignmentFile::TableName(const StructAlignTable &stTable)
{
  const void *pEnd = std::memchr(stTable.acName, 0, ALIGN_NAME);
  const qsizetype iLength = pEnd ? static_cast<const char *>(pEnd) - stTable.acName : qsizetype(ALIGN_NAME);
  return QByteArray(stTable.acName, iLength);
}

int CAlignmentFile::raw_mergeListByHwID(StructAlignTableList &stDestination, const StructAlignTableList &stSource,
                                        const QList<QByteArray> &clNames)
{
  for (const StructAlignNode *pstSource = stSource.pHead; pstSource; pstSource = pstSource->pNext)
  {
    const StructAlignTable *pstFrom = pstSource->pTable;
    if (!pstFrom || !clNames.contains(TableName(*pstFrom)))
      continue;
    // A table of this object's type takes only so many datasets; one that
    // brings more would lose data silently.
    if (pstFrom->ucPresent > pstFrom->ucCapacity || pstFrom->ucPresent > DatasetsOfType(m_ucSdrType))
      return AlignError_Internal;
    StructAlignTable *pstTo = nullptr;
    const int iResult = AppendDevice(stDestination, pstTo);
    if (iResult != AlignError_Ok)
      return iResult;
    pstTo->ucDataType = pstFrom->ucDataType;
    pstTo->ucSdrType = pstFrom->ucSdrType;
    pstTo->ucVersion = pstFrom->ucVersion;
    std::memcpy(pstTo->acName, pstFrom->acName, ALIGN_NAME);
    pstTo->llAlignTime = pstFrom->llAlignTime;
    pstTo->ucAllocated = pstFrom->ucAllocated;
    pstTo->ucPresent = pstFrom->ucPresent;
    const quint8 ucCopy = std::min(pstFrom->ucCapacity, pstTo->ucCapacity);
    if (ucCopy != 0)
      std::memcpy(static_cast<void *>(pstTo->pDatasets), pstFrom->pDatasets, sizeof(StructAlignDataset) * ucCopy);
  }
  return AlignError_Ok;
}

void CAlignmentFile::raw_clearListElementByHwID(StructAlignTableList *pstList, const QByteArray &clName)
{
  if (!pstList || clName.isEmpty())
    return;
  StructAlignNode *pstPrevious = nullptr;
  for (StructAlignNode *pstNode = pstList->pHead; pstNode; pstPrevious = pstNode, pstNode = pstNode->pNext)
  {
    if (!pstNode->pTable || TableName(*pstNode->pTable) != clName)
      continue;
    if (pstPrevious)
      pstPrevious->pNext = pstNode->pNext;
    else
      pstList->pHead = pstNode->pNext;
    if (pstList->pTail == pstNode)
      pstList->pTail = pstPrevious;
    delete[] pstNode->pTable->pDatasets;
    delete pstNode->pTable;
    delete pstNode;
    if (pstList->usCount > 0)
      --pstList->usCount;
    std::printf("debug: [OK] raw_clearListElementByHwID, cleared %.128s from pstList\n", clName.constData());
    std::fflush(stdout);
    return;
  }
}

QString CAlignmentFile::Raw_AlignErrorText(int iCode)
{
  static const char *const apszTexts[] = {
      QT_TRANSLATE_NOOP("CAlignmentFile", "Ok"),
      QT_TRANSLATE_NOOP("CAlignmentFile", "Gain out of range"),
      QT_TRANSLATE_NOOP("CAlignmentFile", "Frequency out of range"),
      QT_TRANSLATE_NOOP("CAlignmentFile", "Sample frequency out of range"),
      QT_TRANSLATE_NOOP("CAlignmentFile", "No align table for device"),
      QT_TRANSLATE_NOOP("CAlignmentFile", "No data-set for selected path"),
      QT_TRANSLATE_NOOP("CAlignmentFile", "Array size to small"),
      QT_TRANSLATE_NOOP("CAlignmentFile", "Dataset-Pointer is Null"),
      QT_TRANSLATE_NOOP("CAlignmentFile", "DataEntry-Pointer is Null"),
      QT_TRANSLATE_NOOP("CAlignmentFile", "File Error"),
      QT_TRANSLATE_NOOP("CAlignmentFile", "Parametername Mismatch"),
      QT_TRANSLATE_NOOP("CAlignmentFile", "Internal Error"),
      QT_TRANSLATE_NOOP("CAlignmentFile", "Sdrtype Missmatched"),
      QT_TRANSLATE_NOOP("CAlignmentFile", "Version Missmatched"),
      QT_TRANSLATE_NOOP("CAlignmentFile", "File CRC check failed"),
      QT_TRANSLATE_NOOP("CAlignmentFile", "Dataset has no Power-Levels"),
      QT_TRANSLATE_NOOP("CAlignmentFile", "Dataset has no Noise-Levels"),
      QT_TRANSLATE_NOOP("CAlignmentFile", "AlignTable has the wrong DataType"),
      QT_TRANSLATE_NOOP("CAlignmentFile", "AlignTable has the wrong SdrType"),
      QT_TRANSLATE_NOOP("CAlignmentFile", "Dataset has the wrong DataType"),
      QT_TRANSLATE_NOOP("CAlignmentFile", "Dataset has the wrong SdrType"),
      QT_TRANSLATE_NOOP("CAlignmentFile", "Cant load CSV-File completly, the CSV-File is to big"),
      QT_TRANSLATE_NOOP("CAlignmentFile", "Aligntable-List is emptpy, nothing to save"),
  };
  if (iCode < 0 || iCode >= int(std::size(apszTexts)))
    return QCoreApplication::translate("CAlignmentFile", "Error <%1>").arg(iCode);
  return QCoreApplication::translate("CAlignmentFile", apszTexts[iCode]);
}
