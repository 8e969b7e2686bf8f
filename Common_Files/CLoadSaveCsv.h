// Character-separated text files: a cell-by-cell reader (quoted cells may hold
// separators, doubled quotes and line breaks) and a writer of numbers and
// texts. Reading recognises a UTF-8 or UTF-16LE byte-order mark and takes a
// file without one as UTF-8; writing produces UTF-8.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringDecoder>
#include <cstdint>
#include <cstdio>

// How a cell ended.
enum EnumCsvCellEnd : quint32
{
  CsvCellEnd_None = 0,      // no cell: no text buffer or capacity 0
  CsvCellEnd_File = 1,      // end of the file
  CsvCellEnd_Separator = 2, // another cell of the same line follows
  CsvCellEnd_Line = 3,      // last cell of its line
};

// The caller's description of one cell; the reader fills it.
struct StructCsvCell
{
  char16_t *pText = nullptr; // caller-owned, always left zero-terminated
  quint32 ulCapacity = 0;    // in UTF-16 units
  quint32 ulLength = 0;      // units stored, at most capacity - 2
  bool bTruncated = false;   // units were dropped: the text did not fit
  quint32 ulColumn = 0;      // index within its line, from 0
  quint32 ulEnd = CsvCellEnd_None;

  QString Text() const { return pText ? QString::fromUtf16(pText, ulLength) : QString(); }
};

enum EnumCsvEncoding
{
  CsvEncoding_Failed,  // see the error number
  CsvEncoding_Utf8,    // no mark
  CsvEncoding_Utf8Bom, // EF BB BF
  CsvEncoding_Utf16LE, // FF FE
};

// Errors besides the C library's errno values.
constexpr int CSV_ERROR_UNSUPPORTED_MARK = 40; // a byte-order mark of another encoding
constexpr int CSV_ERROR_TOO_SHORT = 80;        // fewer than four bytes in the file

// A float cell's text: fixed notation with the fewest digits that read back
// (strtof) as the very same float.
QByteArray CsvFloatText(float fValue);

class CLoadSaveCsv
{
public:
  CLoadSaveCsv();
  virtual ~CLoadSaveCsv();
  CLoadSaveCsv(const CLoadSaveCsv &) = delete;
  CLoadSaveCsv &operator=(const CLoadSaveCsv &) = delete;

  // Reads from the caller's stream from its current position, as UTF-8; the
  // stream stays open on Close. False (EINVAL) for a null stream.
  virtual bool Open_Read(FILE *pFile, QChar cSeparator, int &iError);
  // Opens a file; its byte-order mark decides the encoding. iError: errno,
  // CSV_ERROR_UNSUPPORTED_MARK or CSV_ERROR_TOO_SHORT.
  virtual bool Open_Read(const QString &clstrFileName, QChar cSeparator, int &iError);
  // The next cell. False without an open reader, without a text buffer, or
  // at the end of the file when the last cell is empty.
  virtual bool Read_Cell(StructCsvCell &stCell);
  // Cells of one line from index 0, until a cell ends its line, the array is
  // full or nothing more can be read. True when ulCount is not 0.
  virtual bool Read_Line(StructCsvCell *pCells, quint32 ulCapacity, quint32 &ulCount);
  // Classifies the first four bytes of an open file (a POSIX descriptor or a
  // stream) and leaves its position at the start.
  virtual EnumCsvEncoding Detect_Encoding(int iFileHandle, int &iError);
  virtual EnumCsvEncoding Detect_Encoding(FILE *pFile, int &iError);

  // Writes to the caller's stream, which stays open on Close.
  virtual bool Open_Write(FILE *pFile, QChar cSeparator, int &iError);
  // Creates (or empties) a file; bUtf8 starts it with the UTF-8 byte-order mark.
  virtual bool Open_Write(const QString &clstrFileName, QChar cSeparator, int &iError, bool bUtf8);
  // One cell followed by the separator, or by a line end when bLast is set.
  virtual bool WriteFloat(float fValue, bool bLast);
  virtual bool WriteInt64(qint64 llValue, bool bLast);
  virtual bool WriteUInt64(quint64 ullValue, bool bLast);
  virtual bool WriteInt(int iValue, bool bLast);
  virtual bool WriteUInt(unsigned int uiValue, bool bLast);
  // Quoted (quotes inside doubled) when it holds a blank, tab, line break,
  // quote, comma, semicolon or the separator.
  virtual bool WriteString(const QString &clstrText, bool bLast);
  // Closes (or, when borrowed, flushes) the stream. False when written data
  // could not be flushed.
  virtual bool Close();

  quint32 Line() const { return m_ulLine; }
  quint64 BytesWritten() const { return m_ullBytesWritten; }

private:
  bool Start(FILE *pFile, bool bBorrowed, bool bWrite, QChar cSeparator, QStringConverter::Encoding eEncoding);
  bool WriteCell(const QByteArray &clCell, bool bLast);
  bool Fill();
  int Peek();
  int Take();
  void Append(StructCsvCell &stCell, char16_t cChar);
  bool Finish(StructCsvCell &stCell, EnumCsvCellEnd eEnd);

  quint32 m_ulLine = 0;
  quint64 m_ullBytesWritten = 0;
  FILE *m_pFile = nullptr;
  bool m_bBorrowed = false;
  bool m_bWrite = false;
  QChar m_cSeparator = QLatin1Char(';');
  quint32 m_ulColumn = 0; // index of the next cell within the current line
  bool m_bLineEndPending = false;

  // Reading: decoded text not yet taken, from m_iPosition on.
  QStringDecoder m_clDecoder;
  QString m_clBuffer;
  qsizetype m_iPosition = 0;
  bool m_bHeldCr = false; // a CR at the end of a chunk, waiting to see an LF
  bool m_bEndOfFile = false;
};
