// The messages of a translation catalogue source (.ts): the German catalogue
// the build ships from, and the recorder's texts as the build collects them
// for the viewer.
#pragma once

#include <QList>
#include <QString>

struct StructCatalogueMessage
{
  QString clstrContext;
  QString clstrSource;
  QString clstrComment; // the disambiguation, if any
  QString clstrTranslation;
  QString clstrType; // "", "unfinished", "vanished", "obsolete"

  // Still in the code (not kept only as gone from it).
  bool Is_Current() const;
  // Translated and the translation marked done.
  bool Is_Finished() const;
};

// Reads every message of the catalogue file into clMessages, in file order.
// Empty on success, else why the file can not be read (clMessages then holds
// what came before the fault).
QString Catalogue_Read(const QString &clstrPath, QList<StructCatalogueMessage> &clMessages);
