// Fuzz target of the alignment-table reader: the input as a whole file; a
// refused file must leave no tables behind.
#include "CAlignmentFile.h"

#include <QString>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)
{
  static const int s_iFile = memfd_create("fuzz_alignment_read", 0);
  static const QByteArray s_clPath = QStringLiteral("/proc/self/fd/%1").arg(s_iFile).toLocal8Bit();
  if (s_iFile < 0 || nSize > 0x100000)
    return 0;
  if (ftruncate(s_iFile, 0) != 0 || pwrite(s_iFile, pData, nSize, 0) != ssize_t(nSize))
    std::abort();

  CAlignmentFile clFile;
  if (clFile.raw_loadListFromFile(s_clPath.constData(), clFile.Primary(), true) != AlignError_Ok)
  {
    if (clFile.Primary().pHead != nullptr)
      std::abort(); // a refused file leaves no tables
  }
  return 0;
}
