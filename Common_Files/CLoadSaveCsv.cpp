/*
 * Moves separator-delimited text between a C stdio stream and single cells; one object is either a
 * reader or a writer, as set when it is opened. On the reading side, raw bytes are decoded chunk
 * by chunk into a text buffer, taken from there one UTF-16 unit at a time, and sorted into cells
 * by a small state machine that also tracks column and line. On the writing side, the typed
 * writers turn their value into UTF-8 bytes and hand them to one common function that adds the
 * separator or line end. Opening first closes whatever was open, and closing resets the parsing
 * state.
 */
#include "CLoadSaveCsv.h"

#include <QFile>
#include <cerrno>
#include <charconv>
#include <unistd.h>

namespace
{
constexpr size_t CSV_READ_CHUNK = 16384;
// The array has a fourth byte, the terminating zero; only the first three belong in a file.
constexpr char g_szUtf8Mark[] = "\xEF\xBB\xBF";

// Reads up to p[3], so the caller must supply four bytes. Bytes that match no known mark count as
// UTF-8 without a check of the text itself.
EnumCsvEncoding ClassifyMark(const unsigned char *p, int &iError)
{
  iError = 0;
  if (p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
    return CsvEncoding_Utf8Bom;
  // Also the start of a UTF-32LE mark.
  if (p[0] == 0xFF && p[1] == 0xFE)
    return CsvEncoding_Utf16LE;
  const bool bUnsupported = (p[0] == 0xFE && p[1] == 0xFF) ||                                 // UTF-16BE
                            (p[0] == 0x00 && p[1] == 0x00 && p[2] == 0xFE && p[3] == 0xFF) || // UTF-32BE
                            (p[0] == 0x2B && p[1] == 0x2F && p[2] == 0x76 && p[3] >= 0x38 && p[3] <= 0x3B) || // UTF-7
                            (p[0] == 0xF7 && p[1] == 0x64 && p[2] == 0x4C) ||                                 // UTF-1
                            (p[0] == 0xDD && p[1] == 0x73 && p[2] == 0x66 && p[3] == 0x73) || // UTF-EBCDIC
                            (p[0] == 0x0E && p[1] == 0xFE && p[2] == 0xFF) ||                 // SCSU
                            (p[0] == 0xFB && p[1] == 0xEE && p[2] == 0x28) ||                 // BOCU-1
                            (p[0] == 0x84 && p[1] == 0x31 && p[2] == 0x95 && p[3] == 0x33);   // GB-18030
  if (bUnsupported)
  {
    iError = CSV_ERROR_UNSUPPORTED_MARK;
    return CsvEncoding_Failed;
  }
  return CsvEncoding_Utf8;
}

// The fixed set applies whatever the separator is. The apostrophe belongs to it because Read_Cell
// also takes a leading one as an opening quote.
bool NeedsQuotes(const QString &clstrText, QChar cSeparator)
{
  for (const QChar cChar : clstrText)
  {
    switch (cChar.unicode())
    {
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '"':
    case '\'':
    case ',':
    case ';':
      return true;
    default:
      if (cChar == cSeparator)
        return true;
    }
  }
  return false;
}
} // namespace

CLoadSaveCsv::CLoadSaveCsv() = default;

// A virtual call in a destructor stays in this class, so an override of Close in a derived class
// is not reached from here.
CLoadSaveCsv::~CLoadSaveCsv()
{
  Close();
}

// Overwrites m_pFile without closing it, so Close must have run before, as it does in each opener.
bool CLoadSaveCsv::Start(FILE *pFile, bool bBorrowed, bool bWrite, QChar cSeparator,
                         QStringConverter::Encoding eEncoding)
{
  m_pFile = pFile;
  m_bBorrowed = bBorrowed;
  m_bWrite = bWrite;
  m_cSeparator = cSeparator;
  m_ulLine = 1;
  m_ullBytesWritten = 0;
  m_ulColumn = 0;
  m_bLineEndPending = false;
  // A new decoder, so that half a character left over from an earlier file cannot leak into this
  // one.
  m_clDecoder = QStringDecoder(eEncoding);
  m_clBuffer.clear();
  m_iPosition = 0;
  m_bHeldCr = false;
  m_bEndOfFile = false;
  return true;
}

// Without an open stream this returns true, so a second call does no harm. m_ullBytesWritten is
// left alone: the total can still be asked for after closing, until the next Start.
bool CLoadSaveCsv::Close()
{
  bool bOk = true;
  if (m_pFile != nullptr)
  {
    // A borrowed stream is flushed only after writing, since fflush on a stream used for input is
    // undefined in standard C.
    if (m_bBorrowed)
      bOk = !m_bWrite || std::fflush(m_pFile) == 0;
    else
      bOk = std::fclose(m_pFile) == 0;
  }
  m_pFile = nullptr;
  m_bWrite = false;
  m_bBorrowed = false;
  m_cSeparator = QLatin1Char(';');
  m_ulLine = 0;
  m_ulColumn = 0;
  m_bLineEndPending = false;
  m_clBuffer.clear();
  m_clBuffer.squeeze();
  m_iPosition = 0;
  m_bHeldCr = false;
  m_bEndOfFile = false;
  return bOk;
}

// ---- encoding ----------------------------------------------------------------

EnumCsvEncoding CLoadSaveCsv::Detect_Encoding(FILE *pFile, int &iError)
{
  if (pFile == nullptr)
  {
    iError = EINVAL;
    return CsvEncoding_Failed;
  }
  unsigned char aucMark[4] = {};
  if (std::fseek(pFile, 0, SEEK_SET) != 0)
  {
    iError = errno;
    return CsvEncoding_Failed;
  }
  const size_t nRead = std::fread(aucMark, 1, sizeof(aucMark), pFile);
  const bool bReadError = std::ferror(pFile) != 0;
  // Saved at once, because the fseek below may change errno.
  const int iReadErrno = errno;
  std::clearerr(pFile);
  if (std::fseek(pFile, 0, SEEK_SET) != 0)
  {
    iError = errno;
    return CsvEncoding_Failed;
  }
  if (bReadError)
  {
    // An error must not be reported as 0, hence EIO when errno says nothing.
    iError = iReadErrno != 0 ? iReadErrno : EIO;
    return CsvEncoding_Failed;
  }
  if (nRead < sizeof(aucMark))
  {
    iError = CSV_ERROR_TOO_SHORT;
    return CsvEncoding_Failed;
  }
  return ClassifyMark(aucMark, iError);
}

EnumCsvEncoding CLoadSaveCsv::Detect_Encoding(int iFileHandle, int &iError)
{
  unsigned char aucMark[4] = {};
  if (::lseek(iFileHandle, 0, SEEK_SET) < 0)
  {
    iError = errno;
    return CsvEncoding_Failed;
  }
  size_t nRead = 0;
  // read may deliver fewer bytes than asked for, so it is repeated until four are there or the
  // file ends; a call interrupted by a signal is tried again.
  while (nRead < sizeof(aucMark))
  {
    const ssize_t iRead = ::read(iFileHandle, aucMark + nRead, sizeof(aucMark) - nRead);
    if (iRead < 0 && errno == EINTR)
      continue;
    if (iRead < 0)
    {
      iError = errno;
      ::lseek(iFileHandle, 0, SEEK_SET);
      return CsvEncoding_Failed;
    }
    if (iRead == 0)
      break;
    nRead += size_t(iRead);
  }
  if (::lseek(iFileHandle, 0, SEEK_SET) < 0)
  {
    iError = errno;
    return CsvEncoding_Failed;
  }
  if (nRead < sizeof(aucMark))
  {
    iError = CSV_ERROR_TOO_SHORT;
    return CsvEncoding_Failed;
  }
  return ClassifyMark(aucMark, iError);
}

// ---- reading -----------------------------------------------------------------

bool CLoadSaveCsv::Open_Read(FILE *pFile, QChar cSeparator, int &iError)
{
  Close();
  if (pFile == nullptr)
  {
    iError = EINVAL;
    return false;
  }
  iError = 0;
  // Fill reads ahead in chunks, so the position of the caller's stream usually lies beyond the
  // last cell returned.
  return Start(pFile, true, false, cSeparator, QStringConverter::Utf8);
}

bool CLoadSaveCsv::Open_Read(const QString &clstrFileName, QChar cSeparator, int &iError)
{
  Close();
  FILE *pFile = std::fopen(QFile::encodeName(clstrFileName).constData(), "rb");
  if (pFile == nullptr)
  {
    iError = errno;
    return false;
  }
  const EnumCsvEncoding eEncoding = Detect_Encoding(pFile, iError);
  long lSkip = 0;
  QStringConverter::Encoding eDecoding = QStringConverter::Utf8;
  switch (eEncoding)
  {
  case CsvEncoding_Utf8:
    break;
  case CsvEncoding_Utf8Bom:
    lSkip = 3;
    break;
  case CsvEncoding_Utf16LE:
    lSkip = 2;
    eDecoding = QStringConverter::Utf16LE;
    break;
  case CsvEncoding_Failed:
    std::fclose(pFile);
    return false;
  }
  // Detection left the position at 0; this moves it behind the mark, so that the first cell does
  // not begin with it.
  if (std::fseek(pFile, lSkip, SEEK_SET) != 0)
  {
    iError = errno;
    std::fclose(pFile);
    return false;
  }
  iError = 0;
  return Start(pFile, false, false, cSeparator, eDecoding);
}

// Decodes the next chunk of the file. Line ends are read as the text streams
// of the system read them: CR LF becomes LF.
bool CLoadSaveCsv::Fill()
{
  m_clBuffer.remove(0, m_iPosition);
  m_iPosition = 0;
  char acRaw[CSV_READ_CHUNK];
  // One read may yield no text, for instance when it holds just a CR that is held back or part of
  // a multi-byte character, so reading goes on until there is text or the file ends.
  while (m_clBuffer.isEmpty() && !m_bEndOfFile)
  {
    const size_t nRead = std::fread(acRaw, 1, sizeof(acRaw), m_pFile);
    QString clstrChunk;
    if (nRead == 0)
    {
      // A read error ends the file like its end does; the cell keeps what it has.
      m_bEndOfFile = true;
      // No LF can follow any more, so the held CR is passed on as it is.
      if (m_bHeldCr)
        clstrChunk = QStringLiteral("\r");
      m_bHeldCr = false;
    }
    else
    {
      // The decoder keeps an incomplete character at the end of a chunk and completes it with the
      // next one.
      clstrChunk = m_clDecoder(QByteArrayView(acRaw, qsizetype(nRead)));
      if (m_bHeldCr)
        clstrChunk.prepend(QLatin1Char('\r'));
      // A CR LF split between two chunks is still joined: "a\r" gives "a" and holds the CR, then
      // "\nb" becomes "\r\nb" and is stored as "\nb".
      m_bHeldCr = clstrChunk.endsWith(QLatin1Char('\r'));
      if (m_bHeldCr)
        clstrChunk.chop(1);
      clstrChunk.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    }
    m_clBuffer += clstrChunk;
  }
  return !m_clBuffer.isEmpty();
}

// Looks at the next unit without consuming it. The result is int so that -1 for the end differs
// from every unit, 0 included.
int CLoadSaveCsv::Peek()
{
  if (m_iPosition >= m_clBuffer.size() && !Fill())
    return -1;
  return m_clBuffer.at(m_iPosition).unicode();
}

int CLoadSaveCsv::Take()
{
  const int iChar = Peek();
  if (iChar >= 0)
    ++m_iPosition;
  return iChar;
}

void CLoadSaveCsv::Append(StructCsvCell &stCell, char16_t cChar)
{
  // A surrogate pair is kept whole or dropped whole.
  const quint32 ulNeeded = QChar::isHighSurrogate(cChar) ? 3 : 2;
  // Keeps room for the terminating zero and one spare unit. With capacity 8, six units fit; a high
  // surrogate at length 5 is refused (5 + 3 >= 8), as its partner would not fit. Once bTruncated
  // is set, nothing more is stored, so the text is always a prefix of the cell.
  if (stCell.bTruncated || quint64(stCell.ulLength) + ulNeeded >= stCell.ulCapacity)
  {
    stCell.bTruncated = true;
    return;
  }
  stCell.pText[stCell.ulLength++] = cChar;
}

// Every cell that was begun ends here, which keeps termination and column counting in one place.
// The columns for "a;b" and a line end are 0 and 1, then the count restarts at 0.
bool CLoadSaveCsv::Finish(StructCsvCell &stCell, EnumCsvCellEnd eEnd)
{
  stCell.pText[stCell.ulLength] = 0;
  stCell.ulEnd = eEnd;
  stCell.ulColumn = m_ulColumn;
  m_ulColumn = eEnd == CsvCellEnd_Separator ? m_ulColumn + 1 : 0;
  return eEnd != CsvCellEnd_File || stCell.ulLength != 0;
}

bool CLoadSaveCsv::Read_Cell(StructCsvCell &stCell)
{
  if (m_pFile == nullptr || m_bWrite)
    return false;
  if (stCell.pText == nullptr || stCell.ulCapacity == 0)
  {
    stCell.ulEnd = CsvCellEnd_None;
    return false;
  }
  stCell.ulLength = 0;
  stCell.bTruncated = false;
  stCell.pText[0] = 0;
  // The line end of the previous cell is counted only now, so that Line() still names that cell's
  // line after it was returned.
  if (m_bLineEndPending)
  {
    ++m_ulLine;
    m_bLineEndPending = false;
  }

  // Inside this function the enumerator Start hides the member function of the same name.
  enum
  {
    Start,
    Unquoted,
    Quoted,
  } eState = Start;
  char16_t cQuote = 0;
  const char16_t cSeparator = m_cSeparator.unicode();
  for (;;)
  {
    const int iChar = Take();
    if (iChar < 0)
      return Finish(stCell, CsvCellEnd_File);
    const char16_t cChar = char16_t(iChar);
    switch (eState)
    {
    case Start:
      if (cChar == 0 || cChar == '\r' || cChar == '\n')
      {
        if (cChar == '\n')
          ++m_ulLine;
        // In a later column the line end closes an empty last cell: "a;" and a line end give "a"
        // and "".
        if (m_ulColumn == 0)
          continue; // an empty line
        return Finish(stCell, CsvCellEnd_Line);
      }
      // A quote opens a quoted cell only as its first character; in 5" it is plain text. cQuote
      // remembers which kind it was, so "it's" keeps its apostrophe.
      if (cChar == '"' || cChar == '\'')
      {
        cQuote = cChar;
        eState = Quoted;
        continue;
      }
      if (cChar == cSeparator)
        return Finish(stCell, CsvCellEnd_Separator);
      Append(stCell, cChar);
      eState = Unquoted;
      continue;

    case Unquoted:
      if (cChar == 0 || cChar == '\r')
        return Finish(stCell, CsvCellEnd_Line);
      if (cChar == '\n')
      {
        m_bLineEndPending = true;
        return Finish(stCell, CsvCellEnd_Line);
      }
      if (cChar == cSeparator)
        return Finish(stCell, CsvCellEnd_Separator);
      Append(stCell, cChar);
      continue;

    case Quoted:
      if (cChar == cQuote)
      {
        // Whether this quote closes the cell depends on the next unit, which is only looked at:
        // "a""b" yields a"b.
        const int iNext = Peek();
        if (iNext < 0)
          return Finish(stCell, CsvCellEnd_File);
        if (iNext == cQuote)
        {
          Take();
          Append(stCell, cQuote);
          continue;
        }
        if (iNext == cSeparator)
        {
          Take();
          return Finish(stCell, CsvCellEnd_Separator);
        }
        if (iNext == 0 || iNext == '\n' || iNext == '\r')
        {
          Take();
          m_bLineEndPending = true;
          return Finish(stCell, CsvCellEnd_Line);
        }
        // Text after the closing quote continues the cell unquoted.
        eState = Unquoted;
        // The unit seen by Peek was not taken, so the next round handles it: "ab"cd reads as abcd.
        continue;
      }
      // Counted at once, so after a cell with line breaks Line() names the line on which the cell
      // ends.
      if (cChar == '\n')
        ++m_ulLine;
      Append(stCell, cChar);
      continue;
    }
  }
}

bool CLoadSaveCsv::Read_Line(StructCsvCell *pCells, quint32 ulCapacity, quint32 &ulCount)
{
  ulCount = 0;
  if (m_pFile == nullptr || m_bWrite || pCells == nullptr)
    return false;
  // If the array fills up first, the rest of the line stays unread and the next call continues
  // with it: array indexes restart at 0, while ulColumn goes on counting. Each element needs its
  // own text buffer.
  while (ulCount < ulCapacity)
  {
    StructCsvCell &stCell = pCells[ulCount];
    if (!Read_Cell(stCell))
      break;
    ++ulCount;
    if (stCell.ulEnd != CsvCellEnd_Separator)
      break;
  }
  return ulCount != 0;
}

// ---- writing -----------------------------------------------------------------

bool CLoadSaveCsv::Open_Write(FILE *pFile, QChar cSeparator, int &iError)
{
  Close();
  if (pFile == nullptr)
  {
    iError = EINVAL;
    return false;
  }
  iError = 0;
  return Start(pFile, true, true, cSeparator, QStringConverter::Utf8);
}

bool CLoadSaveCsv::Open_Write(const QString &clstrFileName, QChar cSeparator, int &iError, bool bUtf8)
{
  Close();
  FILE *pFile = std::fopen(QFile::encodeName(clstrFileName).constData(), "wb");
  if (pFile == nullptr)
  {
    iError = errno;
    return false;
  }
  // Written before Start sets the counter to 0, so BytesWritten does not include the mark.
  if (bUtf8 && std::fwrite(g_szUtf8Mark, 1, 3, pFile) != 3)
  {
    iError = errno != 0 ? errno : EIO;
    std::fclose(pFile);
    return false;
  }
  iError = 0;
  return Start(pFile, false, true, cSeparator, QStringConverter::Utf8);
}

// Expects finished UTF-8 bytes: quoting is up to the caller. The byte count includes the separator
// or line end.
bool CLoadSaveCsv::WriteCell(const QByteArray &clCell, bool bLast)
{
  if (m_pFile == nullptr || !m_bWrite)
    return false;
  QByteArray clOut = clCell;
  if (bLast)
    clOut += '\n';
  else
    clOut += QString(m_cSeparator).toUtf8();
  const size_t nWritten = std::fwrite(clOut.constData(), 1, size_t(clOut.size()), m_pFile);
  m_ullBytesWritten += nWritten;
  // WriteString relies on this column to recognise an empty cell that stands alone on its line.
  m_ulColumn = bLast ? 0 : m_ulColumn + 1;
  return nWritten == size_t(clOut.size());
}

// Numbers in the C locale's form, whatever the user's locale.
bool CLoadSaveCsv::WriteFloat(float fValue, bool bLast)
{
  return WriteCell(CsvFloatText(fValue), bLast);
}

QByteArray CsvFloatText(float fValue)
{
  // Fixed notation as before, but only as many digits as the float holds:
  // a level stored as -93.3f reads "-93.3", not "-93.300003".
  char acText[64];
  const std::to_chars_result stResult = std::to_chars(acText, acText + sizeof acText, fValue, std::chars_format::fixed);
  if (stResult.ec != std::errc())
    return QByteArray::number(double(fValue), 'g', 9); // cannot happen for 64 bytes; still readable
  // to_chars writes no terminating zero, so the length comes from the returned pointer.
  return QByteArray(acText, stResult.ptr - acText);
}

bool CLoadSaveCsv::WriteInt64(qint64 llValue, bool bLast)
{
  return WriteCell(QByteArray::number(llValue), bLast);
}

bool CLoadSaveCsv::WriteUInt64(quint64 ullValue, bool bLast)
{
  return WriteCell(QByteArray::number(ullValue), bLast);
}

bool CLoadSaveCsv::WriteInt(int iValue, bool bLast)
{
  return WriteCell(QByteArray::number(iValue), bLast);
}

bool CLoadSaveCsv::WriteUInt(unsigned int uiValue, bool bLast)
{
  return WriteCell(QByteArray::number(uiValue), bLast);
}

bool CLoadSaveCsv::WriteString(const QString &clstrText, bool bLast)
{
  if (m_pFile == nullptr || !m_bWrite)
    return false;
  // An empty cell alone on its line would read back as an empty line.
  const bool bQuote = NeedsQuotes(clstrText, m_cSeparator) || (clstrText.isEmpty() && bLast && m_ulColumn == 0);
  if (!bQuote)
    return WriteCell(clstrText.toUtf8(), bLast);
  QByteArray clCell = clstrText.toUtf8();
  // Inner quotes are doubled before the outer ones are added, which would otherwise be doubled
  // too: say "hi" becomes "say ""hi""". Apostrophes stay single, since the reader looks only for
  // the kind that opened the cell.
  clCell.replace("\"", "\"\"");
  clCell.prepend('"');
  clCell.append('"');
  return WriteCell(clCell, bLast);
}
