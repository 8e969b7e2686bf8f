#include "CatalogueFile.h"

#include <QFile>
#include <QXmlStreamReader>
#include <algorithm>

bool StructCatalogueMessage::Is_Current() const
{
  return clstrType != QLatin1String("vanished") && clstrType != QLatin1String("obsolete");
}

bool StructCatalogueMessage::Is_Finished() const
{
  if (!clstrType.isEmpty())
    return false;
  if (!bNumerus)
    return !clstrTranslation.isEmpty();
  return clstrlForms.size() == Catalogue_NumerusForms(clstrLanguage) &&
         std::none_of(clstrlForms.cbegin(), clstrlForms.cend(), [](const QString &s) { return s.isEmpty(); });
}

namespace
{
QString BaseLanguage(const QString &clstrLanguage)
{
  return clstrLanguage.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0).toLower();
}
} // namespace

int Catalogue_NumerusForms(const QString &clstrLanguage)
{
  const QString clstrBase = BaseLanguage(clstrLanguage);
  return clstrBase == QLatin1String("en") || clstrBase == QLatin1String("de") ? 2 : 0;
}

int Catalogue_NumerusForm(const QString &clstrLanguage, int n)
{
  if (Catalogue_NumerusForms(clstrLanguage) != 2)
    return -1;
  return n == 1 ? 0 : 1;
}

QString Catalogue_Read(const QString &clstrPath, QList<StructCatalogueMessage> &clMessages)
{
  clMessages.clear();
  QFile clFile(clstrPath);
  if (!clFile.open(QIODevice::ReadOnly))
    return clstrPath + QStringLiteral(": ") + clFile.errorString();
  QXmlStreamReader clXml(&clFile);
  QString clstrContext;
  QString clstrLanguage;
  StructCatalogueMessage stMessage;
  while (!clXml.atEnd())
  {
    if (clXml.readNext() != QXmlStreamReader::StartElement)
      continue;
    const auto clName = clXml.name();
    if (clName == QLatin1String("TS"))
      clstrLanguage = clXml.attributes().value(QLatin1String("language")).toString();
    else if (clName == QLatin1String("context"))
      clstrContext.clear();
    else if (clName == QLatin1String("name"))
      clstrContext = clXml.readElementText();
    else if (clName == QLatin1String("message"))
    {
      stMessage = StructCatalogueMessage{clstrContext, {}, {}, {}, {}, false, {}, clstrLanguage};
      stMessage.bNumerus = clXml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
    }
    else if (clName == QLatin1String("source"))
      stMessage.clstrSource = clXml.readElementText();
    else if (clName == QLatin1String("comment"))
      stMessage.clstrComment = clXml.readElementText();
    else if (clName == QLatin1String("translation"))
    {
      stMessage.clstrType = clXml.attributes().value(QLatin1String("type")).toString();
      if (stMessage.bNumerus)
      {
        // One <numerusform> per plural form.
        while (clXml.readNextStartElement())
        {
          if (clXml.name() == QLatin1String("numerusform"))
            stMessage.clstrlForms.append(clXml.readElementText(QXmlStreamReader::IncludeChildElements));
          else
            clXml.skipCurrentElement();
        }
        stMessage.clstrTranslation = stMessage.clstrlForms.join(QLatin1Char('\n'));
      }
      else
        stMessage.clstrTranslation = clXml.readElementText(QXmlStreamReader::IncludeChildElements);
      clMessages.append(stMessage);
    }
  }
  return clXml.hasError() ? clstrPath + QStringLiteral(": ") + clXml.errorString() : QString();
}
