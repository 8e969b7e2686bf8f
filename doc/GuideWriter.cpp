// Writes the user guide as a PDF from its Markdown source: Qt's text document
// lays it out and prints it through the PDF writer, so the text stays text
// (searchable, copyable) and the build needs nothing beyond Qt.
//
//   OndavisGuideWriter <source.md> <image folder>... <output.pdf>
//
// Pictures are named in the source by file name only and looked up in the
// image folders in turn (the screenshot tests keep theirs beside each test);
// "name.png#x,y,w,h" takes only that part of a screenshot, the alternative
// text becomes the caption below it, and a picture wider than the page is
// scaled down to fit.
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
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

// A picture's part named in the source as "name.png#x,y,w,h" (pixels of the
// screenshot): the paragraph's subject, not the whole window. Empty rect: the
// whole picture; false for a part that is malformed or leaves the picture.
bool CropOf(const QString &clstrFragment, const QSize &clSize, QRect &rect)
{
  rect = QRect(QPoint(0, 0), clSize);
  if (clstrFragment.isEmpty())
    return true;
  const QStringList clstrlParts = clstrFragment.split(QLatin1Char(','));
  if (clstrlParts.size() != 4)
    return false;
  int aiValue[4] = {};
  for (int i = 0; i < 4; ++i)
  {
    bool bOk = false;
    aiValue[i] = clstrlParts.at(i).trimmed().toInt(&bOk);
    if (!bOk)
      return false;
  }
  rect = QRect(aiValue[0], aiValue[1], aiValue[2], aiValue[3]);
  return rect.isValid() && QRect(QPoint(0, 0), clSize).contains(rect);
}

// Puts every picture (cut to its part) into the document with an explicit
// size no wider than the page, and its alternative text below it as its
// caption; returns the first picture that cannot be read or cut, empty when
// all can.
QString FitImages(QTextDocument &clDoc, const QStringList &clstrlImageFolders)
{
  struct StructPicture
  {
    int iPosition;
    int iLength;
    QTextImageFormat clFormat;
    QString clstrCaption;
  };
  QList<StructPicture> clPictures;
  for (QTextBlock clBlock = clDoc.begin(); clBlock.isValid(); clBlock = clBlock.next())
    for (auto it = clBlock.begin(); !it.atEnd(); ++it)
    {
      const QTextFragment clFragment = it.fragment();
      if (clFragment.charFormat().isImageFormat())
        clPictures.append({clFragment.position(), clFragment.length(), clFragment.charFormat().toImageFormat(),
                           clFragment.charFormat().stringProperty(QTextFormat::ImageAltText)});
    }

  // From the end, so that the captions inserted keep the earlier positions.
  for (qsizetype i = clPictures.size() - 1; i >= 0; --i)
  {
    StructPicture &stPicture = clPictures[i];
    const QUrl clUrl(stPicture.clFormat.name());
    const QString clstrName = QFileInfo(clUrl.path()).fileName();
    QString clstrPath = clstrName;
    for (const QString &clstrFolder : clstrlImageFolders)
    {
      clstrPath = clstrFolder + QLatin1Char('/') + clstrName;
      if (QFileInfo::exists(clstrPath))
        break;
    }
    const QImage clWhole(clstrPath);
    QRect rectPart;
    if (clWhole.isNull())
      return clstrPath;
    if (!CropOf(clUrl.fragment(), clWhole.size(), rectPart))
      return QStringLiteral("%1 (part %2 of %3x%4)")
          .arg(clstrPath, clUrl.fragment())
          .arg(clWhole.width())
          .arg(clWhole.height());
    const QUrl clResource(QStringLiteral("guide-picture:%1").arg(i));
    clDoc.addResource(QTextDocument::ImageResource, clResource, clWhole.copy(rectPart));
    stPicture.clFormat.setName(clResource.toString());
    const qreal dScale = qMin<qreal>(1.0, dMaxImageWidth / rectPart.width());
    stPicture.clFormat.setWidth(rectPart.width() * dScale);
    stPicture.clFormat.setHeight(rectPart.height() * dScale);
    QTextCursor clCursor(&clDoc);
    clCursor.setPosition(stPicture.iPosition);
    clCursor.setPosition(stPicture.iPosition + stPicture.iLength, QTextCursor::KeepAnchor);
    clCursor.setCharFormat(stPicture.clFormat);
    QTextBlockFormat clCentred = clCursor.blockFormat();
    clCentred.setAlignment(Qt::AlignHCenter);
    clCursor.setBlockFormat(clCentred);
    if (stPicture.clstrCaption.isEmpty())
      continue;
    clCursor.clearSelection();
    clCursor.movePosition(QTextCursor::EndOfBlock);
    QTextBlockFormat clCaptionBlock;
    clCaptionBlock.setAlignment(Qt::AlignHCenter);
    clCaptionBlock.setTopMargin(4);
    clCaptionBlock.setBottomMargin(12);
    QTextCharFormat clCaptionText;
    clCaptionText.setFontItalic(true);
    clCaptionText.setFontPointSize(9);
    clCursor.insertBlock(clCaptionBlock, clCaptionText);
    clCursor.insertText(stPicture.clstrCaption, clCaptionText);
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
