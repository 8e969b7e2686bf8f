// Writes the user guide as a PDF from its Markdown source: Qt's text document
// lays it out and prints it through the PDF writer, so the text stays text
// (searchable, copyable) and the build needs nothing beyond Qt.
//
//   OndavisGuideWriter <source.md> <image folder>... <output.pdf>
//
// Pictures are named in the source by file name only and looked up in the
// image folders in turn (the screenshot tests keep theirs beside each test);
// a picture wider than the page is scaled down to fit.
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <cstdio>

namespace
{
// Widest picture in layout pixels (96 per inch): the text width of A4 with the
// 2 cm margins that printing adds.
constexpr qreal dMaxImageWidth = 600.0;

int Fail(const QString &clstrText)
{
  std::fprintf(stderr, "OndavisGuideWriter: %s\n", qPrintable(clstrText));
  return 1;
}

// Gives every picture an explicit size no wider than the page; returns the
// first picture that cannot be read, empty when all can.
QString FitImages(QTextDocument &clDoc, const QStringList &clstrlImageFolders)
{
  for (QTextBlock clBlock = clDoc.begin(); clBlock.isValid(); clBlock = clBlock.next())
  {
    for (auto it = clBlock.begin(); !it.atEnd(); ++it)
    {
      const QTextFragment clFragment = it.fragment();
      if (!clFragment.charFormat().isImageFormat())
        continue;
      QTextImageFormat clImage = clFragment.charFormat().toImageFormat();
      const QString clstrName = QFileInfo(clImage.name()).fileName();
      QString clstrPath = clstrName;
      for (const QString &clstrFolder : clstrlImageFolders)
      {
        clstrPath = clstrFolder + QLatin1Char('/') + clstrName;
        if (QFileInfo::exists(clstrPath))
          break;
      }
      QImageReader clReader(clstrPath);
      const QSize clSize = clReader.size();
      if (!clSize.isValid())
        return clstrPath;
      clImage.setName(QUrl::fromLocalFile(clstrPath).toString());
      const qreal dScale = qMin<qreal>(1.0, dMaxImageWidth / clSize.width());
      clImage.setWidth(clSize.width() * dScale);
      clImage.setHeight(clSize.height() * dScale);
      QTextCursor clCursor(&clDoc);
      clCursor.setPosition(clFragment.position());
      clCursor.setPosition(clFragment.position() + clFragment.length(), QTextCursor::KeepAnchor);
      clCursor.setCharFormat(clImage);
    }
  }
  return QString();
}
} // namespace

int main(int argc, char *argv[])
{
  // No window is shown; the offscreen platform is enough to lay out text.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication clApp(argc, argv);
  const QStringList clstrlArgs = QCoreApplication::arguments();
  if (clstrlArgs.size() < 4)
    return Fail(QStringLiteral("usage: OndavisGuideWriter <source.md> <image folder>... <output.pdf>"));

  QFile clSource(clstrlArgs.at(1));
  if (!clSource.open(QIODevice::ReadOnly))
    return Fail(QStringLiteral("can not read %1: %2").arg(clSource.fileName(), clSource.errorString()));
  const QString clstrMarkdown = QString::fromUtf8(clSource.readAll());

  QTextDocument clDoc;
  clDoc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
  clDoc.setMarkdown(clstrMarkdown);
  const QString clstrMissing = FitImages(clDoc, clstrlArgs.mid(2, clstrlArgs.size() - 3));
  if (!clstrMissing.isEmpty())
    return Fail(QStringLiteral("can not read picture %1").arg(clstrMissing));

  // The first heading is the title.
  QString clstrTitle = QStringLiteral("Ondavis");
  for (QTextBlock clBlock = clDoc.begin(); clBlock.isValid(); clBlock = clBlock.next())
  {
    if (clBlock.blockFormat().headingLevel() == 1)
    {
      clstrTitle = clBlock.text();
      break;
    }
  }

  const QString clstrOut = clstrlArgs.last();
  const QString clstrPartial = clstrOut + QStringLiteral(".part");
  {
    QPdfWriter clWriter(clstrPartial);
    clWriter.setPageSize(QPageSize(QPageSize::A4));
    clWriter.setResolution(300);
    clWriter.setTitle(clstrTitle);
    clWriter.setCreator(QStringLiteral("Ondavis"));
    clDoc.print(&clWriter);
  }
  // Only a complete guide replaces the last one.
  if (QFileInfo(clstrPartial).size() == 0)
    return Fail(QStringLiteral("nothing written to %1").arg(clstrPartial));
  QFile::remove(clstrOut);
  if (!QFile::rename(clstrPartial, clstrOut))
    return Fail(QStringLiteral("can not write %1").arg(clstrOut));
  return 0;
}
