#include "CatalogueFile.h"

#include <QFile>
#include <QXmlStreamReader>

bool StructCatalogueMessage::Is_Current() const
{
  return clstrType != QLatin1String("vanished") && clstrType != QLatin1String("obsolete");
}

bool StructCatalogueMessage::Is_Finished() const
{
  return clstrType.isEmpty() && !clstrTranslation.isEmpty();
}

QString Catalogue_Read(const QString &clstrPath, QList<StructCatalogueMessage> &clMessages)
{
  clMessages.clear();
  QFile clFile(clstrPath);
  if (!clFile.open(QIODevice::ReadOnly))
    return clstrPath + QStringLiteral(": ") + clFile.errorString();
  QXmlStreamReader clXml(&clFile);
  QString clstrContext;
  StructCatalogueMessage stMessage;
  while (!clXml.atEnd())
  {
    if (clXml.readNext() != QXmlStreamReader::StartElement)
      continue;
    const auto clName = clXml.name();
    if (clName == QLatin1String("context"))
      clstrContext.clear();
    else if (clName == QLatin1String("name"))
      clstrContext = clXml.readElementText();
    else if (clName == QLatin1String("message"))
      stMessage = StructCatalogueMessage{clstrContext, {}, {}, {}, {}};
    else if (clName == QLatin1String("source"))
      stMessage.clstrSource = clXml.readElementText();
    else if (clName == QLatin1String("comment"))
      stMessage.clstrComment = clXml.readElementText();
    else if (clName == QLatin1String("translation"))
    {
      stMessage.clstrType = clXml.attributes().value(QLatin1String("type")).toString();
      stMessage.clstrTranslation = clXml.readElementText(QXmlStreamReader::IncludeChildElements);
      clMessages.append(stMessage);
    }
  }
  return clXml.hasError() ? clstrPath + QStringLiteral(": ") + clXml.errorString() : QString();
}
