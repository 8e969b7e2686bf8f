<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CAlignmentFile</name>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Gain out of range</source>
        <translation>Verstärkung außerhalb des Bereichs</translation>
    </message>
    <message>
        <source>Frequency out of range</source>
        <translation>Frequenz außerhalb des Bereichs</translation>
    </message>
    <message>
        <source>Sample frequency out of range</source>
        <translation>Abtastrate außerhalb des Bereichs</translation>
    </message>
    <message>
        <source>No align table for device</source>
        <translation>Keine Abgleichtabelle für das Gerät</translation>
    </message>
    <message>
        <source>No data-set for selected path</source>
        <translation>Kein Datensatz für den gewählten Pfad</translation>
    </message>
    <message>
        <source>Array size to small</source>
        <translation>Feldgröße zu klein</translation>
    </message>
    <message>
        <source>Dataset-Pointer is Null</source>
        <translation>Datensatz-Zeiger ist Null</translation>
    </message>
    <message>
        <source>DataEntry-Pointer is Null</source>
        <translation>Dateneintrag-Zeiger ist Null</translation>
    </message>
    <message>
        <source>File Error</source>
        <translation>Dateifehler</translation>
    </message>
    <message>
        <source>Parametername Mismatch</source>
        <translation>Parametername stimmt nicht überein</translation>
    </message>
    <message>
        <source>Internal Error</source>
        <translation>Interner Fehler</translation>
    </message>
    <message>
        <source>Sdrtype Missmatched</source>
        <translation>SDR-Typ stimmt nicht überein</translation>
    </message>
    <message>
        <source>Version Missmatched</source>
        <translation>Version stimmt nicht überein</translation>
    </message>
    <message>
        <source>File CRC check failed</source>
        <translation>CRC-Prüfung der Datei fehlgeschlagen</translation>
    </message>
    <message>
        <source>Dataset has no Power-Levels</source>
        <translation>Datensatz enthält keine Leistungspegel</translation>
    </message>
    <message>
        <source>Dataset has no Noise-Levels</source>
        <translation>Datensatz enthält keine Rauschpegel</translation>
    </message>
    <message>
        <source>AlignTable has the wrong DataType</source>
        <translation>Abgleichtabelle hat den falschen Datentyp</translation>
    </message>
    <message>
        <source>AlignTable has the wrong SdrType</source>
        <translation>Abgleichtabelle hat den falschen SDR-Typ</translation>
    </message>
    <message>
        <source>Dataset has the wrong DataType</source>
        <translation>Datensatz hat den falschen Datentyp</translation>
    </message>
    <message>
        <source>Dataset has the wrong SdrType</source>
        <translation>Datensatz hat den falschen SDR-Typ</translation>
    </message>
    <message>
        <source>Cant load CSV-File completly, the CSV-File is to big</source>
        <translation>CSV-Datei kann nicht vollständig geladen werden, die CSV-Datei ist zu groß</translation>
    </message>
    <message>
        <source>Aligntable-List is emptpy, nothing to save</source>
        <translation>Liste der Abgleichtabellen ist leer, nichts zu speichern</translation>
    </message>
    <message>
        <source>Error &lt;%1&gt;</source>
        <translation>Fehler &lt;%1&gt;</translation>
    </message>
</context>
<context>
    <name>CAppTranslation</name>
    <message>
        <source>en</source>
        <translation type="vanished">en</translation>
    </message>
</context>
<context>
    <name>CCardevoEvent</name>
    <message>
        <source>yyyy-MM-dd hh:mm:ss</source>
        <translation type="vanished">yyyy-MM-dd hh:mm:ss</translation>
    </message>
    <message>
        <source>At %1</source>
        <translation type="vanished">Um %1</translation>
    </message>
    <message>
        <source>From %1 to %2</source>
        <translation type="vanished">Von %1 bis %2</translation>
    </message>
    <message>
        <source>hh:mm:ss</source>
        <translation type="vanished">hh:mm:ss</translation>
    </message>
    <message>
        <source>Temperature: %1</source>
        <translation type="vanished">Temperatur: %1</translation>
    </message>
    <message>
        <source>, number %1 (%2[ms])</source>
        <translation type="vanished">, Anzahl %1 (%2[ms])</translation>
    </message>
    <message>
        <source>, level %1</source>
        <translation type="vanished">, Pegel %1</translation>
    </message>
    <message>
        <source>, Avg/Min/Max: %1/%2/%3</source>
        <translation type="vanished">, Mittel/Min/Max: %1/%2/%3</translation>
    </message>
    <message>
        <source>ଌ</source>
        <translation type="vanished">ଌ</translation>
    </message>
    <message>
        <source>GPS signal lost: %1</source>
        <translation type="vanished">GPS-Signal verloren: %1</translation>
    </message>
    <message>
        <source>, number %1</source>
        <translation type="vanished">, Anzahl %1</translation>
    </message>
    <message>
        <source>, level %1 dB</source>
        <translation type="vanished">, Pegel %1 dB</translation>
    </message>
    <message>
        <source>, Avg/Min/Max: %1/%2/%3dB</source>
        <translation type="vanished">, Mittel/Min/Max: %1/%2/%3dB</translation>
    </message>
    <message>
        <source>Background noise: %1</source>
        <translation type="vanished">Grundrauschen: %1</translation>
    </message>
    <message>
        <source>Power level: %1</source>
        <translation type="vanished">Leistungspegel: %1</translation>
    </message>
    <message>
        <source>SNR level: %1</source>
        <translation type="vanished">SNR-Pegel: %1</translation>
    </message>
    <message>
        <source>,CH: level %1 dB</source>
        <translation type="vanished">,KA: Pegel %1 dB</translation>
    </message>
    <message>
        <source>,CH: Avg/Min/Max: %1/%2/%3dB</source>
        <translation type="vanished">,KA: Mittel/Min/Max: %1/%2/%3dB</translation>
    </message>
    <message>
        <source>,LEFT: diff %1 dB</source>
        <translation type="vanished">,LINKS: Diff. %1 dB</translation>
    </message>
    <message>
        <source>,LEFT: diff Avg/Min/Max: %1/%2/%3dB</source>
        <translation type="vanished">,LINKS: Diff. Mittel/Min/Max: %1/%2/%3dB</translation>
    </message>
    <message>
        <source>,RIGHT: diff %1 dB</source>
        <translation type="vanished">,RECHTS: Diff. %1 dB</translation>
    </message>
    <message>
        <source>,RIGHT: diff Avg/Min/Max: %1/%2/%3dB</source>
        <translation type="vanished">,RECHTS: Diff. Mittel/Min/Max: %1/%2/%3dB</translation>
    </message>
    <message>
        <source>Peaks: %1</source>
        <translation type="vanished">Spitzen: %1</translation>
    </message>
    <message>
        <source>, scans: %1x</source>
        <translation type="vanished">, Durchläufe: %1x</translation>
    </message>
    <message>
        <source>, max peaks per scan: %1</source>
        <translation type="vanished">, max. Spitzen je Durchlauf: %1</translation>
    </message>
    <message>
        <source>, peak: </source>
        <translation type="vanished">, Spitze: </translation>
    </message>
    <message>
        <source>, most significant peak: </source>
        <translation type="vanished">, bedeutendste Spitze: </translation>
    </message>
    <message>
        <source>%1db center %2 bandwidth: %3</source>
        <translation type="vanished">%1db Mitte %2 Bandbreite: %3</translation>
    </message>
    <message>
        <source>, top RSSI peak: %1db center %2 bandwidth: %3</source>
        <translation type="vanished">, stärkste RSSI-Spitze: %1db Mitte %2 Bandbreite: %3</translation>
    </message>
    <message>
        <source>, top bandwidth peak: %1db center %2 bandwidth: %3</source>
        <translation type="vanished">, breiteste Spitze: %1db Mitte %2 Bandbreite: %3</translation>
    </message>
</context>
<context>
    <name>CCardevoFileFormat</name>
    <message>
        <source>Can not write data: Error in data value!</source>
        <translation>Daten können nicht geschrieben werden: Fehler im Datenwert!</translation>
    </message>
    <message>
        <source>Can not write data: Error unsupported data!</source>
        <translation>Daten können nicht geschrieben werden: Daten nicht unterstützt!</translation>
    </message>
    <message>
        <source>Can not write data: %1!</source>
        <translation>Daten können nicht geschrieben werden: %1!</translation>
    </message>
    <message>
        <source>Can not write data: Write to disk failed!</source>
        <translation>Daten können nicht geschrieben werden: Schreiben auf den Datenträger fehlgeschlagen!</translation>
    </message>
    <message>
        <source>Can not write data: File not open!</source>
        <translation>Daten können nicht geschrieben werden: Datei nicht geöffnet!</translation>
    </message>
    <message>
        <source>Can not open File: Out of memory!</source>
        <translation>Datei kann nicht geöffnet werden: Kein Speicher mehr!</translation>
    </message>
    <message>
        <source>Can not open File: File open failed!</source>
        <translation>Datei kann nicht geöffnet werden: Öffnen der Datei fehlgeschlagen!</translation>
    </message>
    <message>
        <source>Can not open File: %1!</source>
        <translation>Datei kann nicht geöffnet werden: %1!</translation>
    </message>
    <message>
        <source>Can not open File: No supported fileformat!</source>
        <translation>Datei kann nicht geöffnet werden: Kein unterstütztes Dateiformat!</translation>
    </message>
    <message>
        <source>Can not read data: File not open</source>
        <translation>Daten können nicht gelesen werden: Datei nicht geöffnet</translation>
    </message>
    <message>
        <source>Can not read data: Read from disk failed!</source>
        <translation>Daten können nicht gelesen werden: Lesen vom Datenträger fehlgeschlagen!</translation>
    </message>
    <message>
        <source>Can not read data: Error unsupported data!</source>
        <translation>Daten können nicht gelesen werden: Daten nicht unterstützt!</translation>
    </message>
    <message>
        <source>Can not read data: Corrupt or undecrypted data!</source>
        <translation>Daten können nicht gelesen werden: Daten beschädigt oder nicht entschlüsselt!</translation>
    </message>
    <message>
        <source>Can not read data: No new data yet!</source>
        <translation>Daten können nicht gelesen werden: Noch keine neuen Daten!</translation>
    </message>
    <message>
        <source>Can not read data: End of File (EOF)!</source>
        <translation>Daten können nicht gelesen werden: Dateiende (EOF)!</translation>
    </message>
    <message>
        <source>Option: is not supported!</source>
        <translation>Option: wird nicht unterstützt!</translation>
    </message>
    <message>
        <source>Option: Compression is not supported!</source>
        <translation>Option: Kompression wird nicht unterstützt!</translation>
    </message>
    <message>
        <source>File is being written by another program</source>
        <translation>Die Datei wird von einem anderen Programm geschrieben</translation>
    </message>
    <message>
        <source>Another program replaced or deleted the file</source>
        <translation>Ein anderes Programm hat die Datei ersetzt oder gelöscht</translation>
    </message>
    <message>
        <source>%1 of %2 bytes could be written</source>
        <translation>%1 von %2 Bytes konnten geschrieben werden</translation>
    </message>
    <message>
        <source>Another program replaced or deleted the file, and &apos;%1&apos; could not take its records: %2</source>
        <translation>Ein anderes Programm hat die Datei ersetzt oder gelöscht, und &apos;%1&apos; konnte ihre Datensätze nicht aufnehmen: %2</translation>
    </message>
    <message>
        <source>Another program emptied the file</source>
        <translation>Ein anderes Programm hat die Datei geleert</translation>
    </message>
    <message>
        <source>Another program emptied the file, and &apos;%1&apos; could not be begun: %2</source>
        <translation>Ein anderes Programm hat die Datei geleert, und &apos;%1&apos; konnte nicht begonnen werden: %2</translation>
    </message>
</context>
<context>
    <name>CClockStepRun</name>
    <message>
        <source>%1Warning: The system clock was set %2 more times within %3 s: %4 s forward and %5 s back in all.</source>
        <translation>%1Warnung: Die Systemuhr wurde innerhalb von %3 s noch %2-mal gestellt: insgesamt %4 s vor und %5 s zurück.</translation>
    </message>
</context>
<context>
    <name>CDlgMeasurementTool_Range</name>
    <message>
        <source>1m</source>
        <translation>1m</translation>
    </message>
    <message>
        <source>1 minute</source>
        <translation>1 Minute</translation>
    </message>
    <message>
        <source>5m</source>
        <translation>5m</translation>
    </message>
    <message>
        <source>5 minutes</source>
        <translation>5 Minuten</translation>
    </message>
    <message>
        <source>10m</source>
        <translation>10m</translation>
    </message>
    <message>
        <source>10 minutes</source>
        <translation>10 Minuten</translation>
    </message>
    <message>
        <source>30m</source>
        <translation>30m</translation>
    </message>
    <message>
        <source>1h</source>
        <translation>1h</translation>
    </message>
    <message>
        <source>one hour</source>
        <translation>eine Stunde</translation>
    </message>
    <message>
        <source>6h</source>
        <translation>6h</translation>
    </message>
    <message>
        <source>six hours</source>
        <translation>sechs Stunden</translation>
    </message>
    <message>
        <source>12h</source>
        <translation>12h</translation>
    </message>
    <message>
        <source>twelf hours</source>
        <translation>zwölf Stunden</translation>
    </message>
    <message>
        <source>24h</source>
        <translation>24h</translation>
    </message>
    <message>
        <source>one day</source>
        <translation>ein Tag</translation>
    </message>
    <message>
        <source>&lt;-1d</source>
        <translation>&lt;-1d</translation>
    </message>
    <message>
        <source>1 day back</source>
        <translation>1 Tag zurück</translation>
    </message>
    <message>
        <source>&lt;-1h</source>
        <translation>&lt;-1h</translation>
    </message>
    <message>
        <source>1 hor back</source>
        <translation>1 Stunde zurück</translation>
    </message>
    <message>
        <source>&lt;-30m</source>
        <translation>&lt;-30m</translation>
    </message>
    <message>
        <source>30 minutes back</source>
        <translation>30 Minuten zurück</translation>
    </message>
    <message>
        <source>&lt;-10m</source>
        <translation>&lt;-10m</translation>
    </message>
    <message>
        <source>10 minutes back</source>
        <translation>10 Minuten zurück</translation>
    </message>
    <message>
        <source>&lt;-1m</source>
        <translation>&lt;-1m</translation>
    </message>
    <message>
        <source>1 minute back</source>
        <translation>1 Minute zurück</translation>
    </message>
    <message>
        <source>1m -&gt;</source>
        <translation>1m -&gt;</translation>
    </message>
    <message>
        <source>1 minute forward</source>
        <translation>1 Minute vor</translation>
    </message>
    <message>
        <source>10m -&gt;</source>
        <translation>10m -&gt;</translation>
    </message>
    <message>
        <source>10 minutes forward</source>
        <translation>10 Minuten vor</translation>
    </message>
    <message>
        <source>30m -&gt;</source>
        <translation>30m -&gt;</translation>
    </message>
    <message>
        <source>30 minutes forward</source>
        <translation>30 Minuten vor</translation>
    </message>
    <message>
        <source>1h -&gt;</source>
        <translation>1h -&gt;</translation>
    </message>
    <message>
        <source>1 hor forward</source>
        <translation>1 Stunde vor</translation>
    </message>
    <message>
        <source>1d -&gt;</source>
        <translation>1d -&gt;</translation>
    </message>
    <message>
        <source>1 day forward</source>
        <translation>1 Tag vor</translation>
    </message>
    <message>
        <source>Range is invalid!</source>
        <translation>Bereich ist ungültig!</translation>
    </message>
    <message>
        <source>Start time is invalid!</source>
        <translation>Startzeit ist ungültig!</translation>
    </message>
    <message>
        <source>Start frequency is invalid!</source>
        <translation>Startfrequenz ist ungültig!</translation>
    </message>
    <message>
        <source>Stop frequency is invalid!</source>
        <translation>Stoppfrequenz ist ungültig!</translation>
    </message>
    <message>
        <source>Start frequency not in allowed range!</source>
        <translation>Startfrequenz nicht im zulässigen Bereich!</translation>
    </message>
    <message>
        <source>Stop frequency not in allowed range!</source>
        <translation>Stoppfrequenz nicht im zulässigen Bereich!</translation>
    </message>
    <message>
        <source>Equal frequency!</source>
        <translation>Gleiche Frequenz!</translation>
    </message>
    <message>
        <source>Center-frequency is invalid!</source>
        <translation>Mittenfrequenz ist ungültig!</translation>
    </message>
    <message>
        <source>Center-frequency not in allowed range!</source>
        <translation>Mittenfrequenz nicht im zulässigen Bereich!</translation>
    </message>
    <message>
        <source>Range is null!</source>
        <translation>Bereich ist null!</translation>
    </message>
    <message>
        <source>Action Start frequency</source>
        <translation>Aktion Startfrequenz</translation>
    </message>
    <message>
        <source>Action Stop frequency</source>
        <translation>Aktion Stoppfrequenz</translation>
    </message>
    <message>
        <source>Step size of spin buttons</source>
        <translation>Schrittweite der Drehfelder</translation>
    </message>
    <message>
        <source>Record range</source>
        <translation>Aufzeichnungsbereich</translation>
    </message>
    <message>
        <source>Set full record frequency range</source>
        <translation>Vollen Frequenzbereich der Aufzeichnung setzen</translation>
    </message>
    <message>
        <source>Selected</source>
        <translation>Auswahl</translation>
    </message>
    <message>
        <source>Set selected record frequency range</source>
        <translation>Gewählten Frequenzbereich der Aufzeichnung setzen</translation>
    </message>
    <message>
        <source>Start frequency</source>
        <translation>Startfrequenz</translation>
    </message>
    <message>
        <source>Stop frequency</source>
        <translation>Stoppfrequenz</translation>
    </message>
    <message>
        <source>Center frequency</source>
        <translation>Mittenfrequenz</translation>
    </message>
    <message>
        <source>Time range hh:mm:ss</source>
        <translation>Zeitbereich hh:mm:ss</translation>
    </message>
    <message>
        <source>Range in hours:minutes (hh:mm:ss)</source>
        <translation>Bereich in Stunden:Minuten (hh:mm:ss)</translation>
    </message>
    <message>
        <source>Start data &amp; time YYYY-MM-DD hh:mm:ss</source>
        <translation>Startdatum &amp; -zeit YYYY-MM-DD hh:mm:ss</translation>
    </message>
    <message>
        <source>Start date time (YYYY-MM-DD hh:mm:ss)</source>
        <translation>Startdatum und -zeit (YYYY-MM-DD hh:mm:ss)</translation>
    </message>
    <message>
        <source>yyyy-MM-dd hh:mm:ss</source>
        <translation>yyyy-MM-dd hh:mm:ss</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Start to generate new summary</source>
        <translation>Neue Übersicht erzeugen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Stop here</source>
        <translation>Hier anhalten</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Hz</source>
        <translation>Hz</translation>
    </message>
</context>
<context>
    <name>CDlgNetworkAddress</name>
    <message>
        <source>IP Address:</source>
        <translation>IP-Adresse:</translation>
    </message>
    <message>
        <source>IPv4: NNN.NNN.NNN.NNN</source>
        <translation>IPv4: NNN.NNN.NNN.NNN</translation>
    </message>
    <message>
        <source>IPv6: NNNN:NNNN:NNNN:NNNN:NNNN:NNNN:NNNN:NNNN</source>
        <translation>IPv6: NNNN:NNNN:NNNN:NNNN:NNNN:NNNN:NNNN:NNNN</translation>
    </message>
    <message>
        <source>or short cuts...</source>
        <translation>oder Kurzwahl...</translation>
    </message>
    <message>
        <source>Choose Network Adapter:</source>
        <translation>Netzwerkadapter wählen:</translation>
    </message>
    <message>
        <source>IP Type:</source>
        <translation>IP-Typ:</translation>
    </message>
    <message>
        <source>IPv4</source>
        <translation>IPv4</translation>
    </message>
    <message>
        <source>Use IPv4</source>
        <translation>IPv4 verwenden</translation>
    </message>
    <message>
        <source>IPv6</source>
        <translation>IPv6</translation>
    </message>
    <message>
        <source>Use IPv6</source>
        <translation>IPv6 verwenden</translation>
    </message>
    <message>
        <source>Protocol:</source>
        <translation>Protokoll:</translation>
    </message>
    <message>
        <source>UDP (Unicast)</source>
        <translation>UDP (Unicast)</translation>
    </message>
    <message>
        <source>UDP unicast connection</source>
        <translation>UDP-Unicast-Verbindung</translation>
    </message>
    <message>
        <source>UDP (Multicast)</source>
        <translation>UDP (Multicast)</translation>
    </message>
    <message>
        <source>UDP multicast connection</source>
        <translation>UDP-Multicast-Verbindung</translation>
    </message>
    <message>
        <source>TCP</source>
        <translation>TCP</translation>
    </message>
    <message>
        <source>TCP connection</source>
        <translation>TCP-Verbindung</translation>
    </message>
    <message>
        <source>KVT</source>
        <translation>KVT</translation>
    </message>
    <message>
        <source>KVT streaming</source>
        <translation>KVT-Streaming</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Port (1...65535)</source>
        <translation>Port (1...65535)</translation>
    </message>
    <message>
        <source>Bind interface</source>
        <translation>An Schnittstelle binden</translation>
    </message>
    <message>
        <source>Receive/send on given network interface</source>
        <translation>Auf der angegebenen Netzwerkschnittstelle empfangen/senden</translation>
    </message>
    <message>
        <source>Choose network interface</source>
        <translation>Netzwerkschnittstelle wählen</translation>
    </message>
    <message>
        <source>Full Address:</source>
        <translation>Vollständige Adresse:</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Use new settings</source>
        <translation>Neue Einstellungen übernehmen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Quit dialogue</source>
        <translation>Dialog verlassen</translation>
    </message>
</context>
<context>
    <name>CDrawSpectrumXy</name>
    <message>
        <source>%1
Bandwidth: %2</source>
        <translation>%1
Bandbreite: %2</translation>
    </message>
    <message>
        <source>%1 to %2 %4 = %3 dB</source>
        <translation>%1 bis %2 %4 = %3 dB</translation>
    </message>
    <message>
        <source>dBm</source>
        <translation>dBm</translation>
    </message>
    <message>
        <source>dB</source>
        <translation>dB</translation>
    </message>
</context>
<context>
    <name>CDrawXy</name>
    <message>
        <source>%1 to %2
%3 [%4]</source>
        <translation>%1 bis %2
%3 [%4]</translation>
    </message>
    <message>
        <source>%1 to %2 %4 = %3 dB</source>
        <translation>%1 bis %2 %4 = %3 dB</translation>
    </message>
    <message>
        <source>dBm</source>
        <translation>dBm</translation>
    </message>
    <message>
        <source>dB</source>
        <translation>dB</translation>
    </message>
</context>
<context>
    <name>CLinkClientPolicy</name>
    <message>
        <source>Error: the peer took no data for %1 ms while records waited, its window is closed!</source>
        <translation>Fehler: die Gegenstelle hat %1 ms lang keine Daten angenommen, während Datensätze warteten, ihr Empfangsfenster ist geschlossen!</translation>
    </message>
    <message>
        <source>Error: the peer took no data for %1 ms while records waited!</source>
        <translation>Fehler: die Gegenstelle hat %1 ms lang keine Daten angenommen, während Datensätze warteten!</translation>
    </message>
    <message>
        <source>Error: the peer held the reading test unread for %1 ms, its window stayed at %2 of %3 bytes!</source>
        <translation>Fehler: die Gegenstelle hat den Lesetest %1 ms lang ungelesen behalten, ihr Fenster blieb bei %2 von %3 Bytes!</translation>
    </message>
</context>
<context>
    <name>CLocalSettings</name>
    <message>
        <source>Error: &apos;%1&apos; not defined or wrong!</source>
        <translation>Fehler: &apos;%1&apos; nicht festgelegt oder falsch!</translation>
    </message>
    <message>
        <source>Error: Can not create internal resources!</source>
        <translation>Fehler: Interne Ressourcen können nicht angelegt werden!</translation>
    </message>
    <message>
        <source>Error: Misformatted file! (eStatus: %1)</source>
        <translation>Fehler: Falsch formatierte Datei! (eStatus: %1)</translation>
    </message>
    <message>
        <source>Error: &apos;LocationName&apos; not defined or wrong!</source>
        <translation>Fehler: &apos;LocationName&apos; nicht festgelegt oder falsch!</translation>
    </message>
    <message>
        <source>Error: &apos;SearchTimeOut&apos; not defined or wrong!</source>
        <translation>Fehler: &apos;SearchTimeOut&apos; nicht festgelegt oder falsch!</translation>
    </message>
    <message>
        <source>Error: &apos;SearchInterval&apos; not defined or wrong!</source>
        <translation>Fehler: &apos;SearchInterval&apos; nicht festgelegt oder falsch!</translation>
    </message>
    <message>
        <source>Error: &apos;SdrCount&apos; not defined or wrong!</source>
        <translation>Fehler: &apos;SdrCount&apos; nicht festgelegt oder falsch!</translation>
    </message>
    <message>
        <source>Error: &apos;RecordPath&apos; not defined or wrong!</source>
        <translation>Fehler: &apos;RecordPath&apos; nicht festgelegt oder falsch!</translation>
    </message>
    <message>
        <source>Error: &apos;MaxAge&apos; not defined or wrong!</source>
        <translation>Fehler: &apos;MaxAge&apos; nicht festgelegt oder falsch!</translation>
    </message>
    <message>
        <source>Error: &apos;MinDiskSpace&apos; not defined or wrong!</source>
        <translation>Fehler: &apos;MinDiskSpace&apos; nicht festgelegt oder falsch!</translation>
    </message>
    <message>
        <source>Error: &apos;ServerAddress&apos; not defined or wrong!</source>
        <translation>Fehler: &apos;ServerAddress&apos; nicht festgelegt oder falsch!</translation>
    </message>
    <message>
        <source>Error: Can not write file! (eStatus: %1)</source>
        <translation>Fehler: Datei kann nicht geschrieben werden! (eStatus: %1)</translation>
    </message>
    <message>
        <source>Error: &apos;RecordPath&apos; must be an absolute folder!</source>
        <translation>Fehler: &apos;RecordPath&apos; muss ein absoluter Ordner sein!</translation>
    </message>
    <message>
        <source>Error: &apos;BaseFileName&apos; must be a plain file name!</source>
        <translation>Fehler: &apos;BaseFileName&apos; muss ein einfacher Dateiname sein!</translation>
    </message>
    <message>
        <source>Error: &apos;ServerAddress&apos; can not be used (%1)!</source>
        <translation>Fehler: &apos;ServerAddress&apos; ist nicht verwendbar (%1)!</translation>
    </message>
    <message>
        <source>Error: &apos;LocationName&apos; is longer than %1 bytes!</source>
        <translation>Fehler: &apos;LocationName&apos; ist länger als %1 Bytes!</translation>
    </message>
    <message>
        <source>Error: &apos;%1&apos; missing, the file is incomplete!</source>
        <translation>Fehler: &apos;%1&apos; fehlt, die Datei ist unvollständig!</translation>
    </message>
    <message>
        <source>Error: &apos;%1&apos; is %2, allowed are %3 to %4!</source>
        <translation>Fehler: &apos;%1&apos; ist %2, erlaubt sind %3 bis %4!</translation>
    </message>
    <message>
        <source>Error: &apos;MinDiskSpace&apos; is %1, the record folder&apos;s volume holds only %2!</source>
        <translation>Fehler: &apos;MinDiskSpace&apos; ist %1, das Laufwerk des Aufnahmeordners fasst nur %2!</translation>
    </message>
    <message>
        <source>Error: &apos;%1&apos; holds a control character!</source>
        <translation>Fehler: &apos;%1&apos; enthält ein Steuerzeichen!</translation>
    </message>
    <message>
        <source>Error: &apos;%1&apos; is longer than %2 bytes!</source>
        <translation>Fehler: &apos;%1&apos; ist länger als %2 Bytes!</translation>
    </message>
</context>
<context>
    <name>CMainWindow</name>
    <message>
        <source> (technical preview </source>
        <translation> (Technische Vorschau </translation>
    </message>
    <message>
        <source>&lt;x64 version&gt;
</source>
        <translation>&lt;x64-Version&gt;
</translation>
    </message>
    <message>
        <source>Ondavis</source>
        <translation>Ondavis</translation>
    </message>
    <message>
        <source>File Error</source>
        <translation>Dateifehler</translation>
    </message>
    <message>
        <source>Can not open user guide!</source>
        <translation>Benutzerhandbuch kann nicht geöffnet werden!</translation>
    </message>
    <message>
        <source>Do not know how to load file:
</source>
        <translation>Unbekannt, wie diese Datei geladen wird:
</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Choose SQLite database filename</source>
        <translation>Dateiname der SQLite-Datenbank wählen</translation>
    </message>
    <message>
        <source>SQLite (*.%1);;All (*.*)</source>
        <translation>SQLite (*.%1);;Alle (*.*)</translation>
    </message>
    <message>
        <source>Can not open SQL-DB: SQLite file does not exist!</source>
        <translation>SQL-DB kann nicht geöffnet werden: SQLite-Datei existiert nicht!</translation>
    </message>
    <message>
        <source>SQLite DB exists already!
Should it be overwritten?</source>
        <translation>SQLite-DB existiert bereits!
Soll sie überschrieben werden?</translation>
    </message>
    <message>
        <source>Can not delete SQLite file!
&lt;%1&gt;</source>
        <translation>SQLite-Datei kann nicht gelöscht werden!
&lt;%1&gt;</translation>
    </message>
    <message>
        <source>Select the file name(s) of the measurement</source>
        <translation>Dateiname(n) der Messung wählen</translation>
    </message>
    <message>
        <source>MF (*.%1);;All (*.*)</source>
        <translation>MF (*.%1);;Alle (*.*)</translation>
    </message>
    <message>
        <source>No SQL-DB open!
Do you want create local one?</source>
        <translation>Keine SQL-DB geöffnet!
Soll eine lokale angelegt werden?</translation>
    </message>
    <message>
        <source>Load error: Out of memory!</source>
        <translation>Ladefehler: Kein Speicher mehr!</translation>
    </message>
    <message>
        <source>The file (%1) cannot be loaded!</source>
        <translation>Die Datei (%1) kann nicht geladen werden!</translation>
    </message>
    <message>
        <source>No SQL-DB open!</source>
        <translation>Keine SQL-DB geöffnet!</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Open settings file</source>
        <translation>Einstellungsdatei öffnen</translation>
    </message>
    <message>
        <source>Settings files (*.ini);;All (*.*)</source>
        <translation>Einstellungsdateien (*.ini);;Alle (*.*)</translation>
    </message>
    <message>
        <source>Can not open file!
&lt;%1&gt;</source>
        <translation>Datei kann nicht geöffnet werden!
&lt;%1&gt;</translation>
    </message>
    <message>
        <source>Error while loading!
&lt;%1&gt;</source>
        <translation>Fehler beim Laden!
&lt;%1&gt;</translation>
    </message>
    <message>
        <source>Text editor: %1</source>
        <translation>Texteditor: %1</translation>
    </message>
    <message>
        <source>Device list (the recorders to connect to)</source>
        <translation>Geräteliste (die zu verbindenden Rekorder)</translation>
    </message>
    <message>
        <source>Load Settings</source>
        <translation>Einstellungen laden</translation>
    </message>
    <message>
        <source>The settings file changes:
%1
Take these from the file?</source>
        <translation>Die Einstellungsdatei ändert:
%1
Diese aus der Datei übernehmen?</translation>
    </message>
    <message>
        <source>Save settings file</source>
        <translation>Einstellungsdatei speichern</translation>
    </message>
    <message>
        <source>Can not save file:
&lt;%1&gt;</source>
        <translation>Datei kann nicht gespeichert werden:
&lt;%1&gt;</translation>
    </message>
    <message>
        <source>The device is connected to an SQL database!</source>
        <translation>Das Gerät ist mit einer SQL-Datenbank verbunden!</translation>
    </message>
    <message>
        <source>Select alignment file for sending</source>
        <translation>Abgleichdatei zum Senden wählen</translation>
    </message>
    <message>
        <source>AlignFile (*.ad);;All (*.*)</source>
        <translation>Abgleichdatei (*.ad);;Alle (*.*)</translation>
    </message>
    <message>
        <source>The maximum file size has been exceeded (1 MB)!</source>
        <translation>Die maximale Dateigröße wurde überschritten (1 MB)!</translation>
    </message>
    <message>
        <source>Error sending rejected!</source>
        <translation>Fehler: Senden abgelehnt!</translation>
    </message>
    <message>
        <source>Choose CSV file for export</source>
        <translation>CSV-Datei für den Export wählen</translation>
    </message>
    <message>
        <source>CSV (*.csv);;All (*.*)</source>
        <translation>CSV (*.csv);;Alle (*.*)</translation>
    </message>
    <message>
        <source>Tool Box</source>
        <translation>Werkzeugkasten</translation>
    </message>
    <message>
        <source>Measure Information</source>
        <translation>Messinformationen</translation>
    </message>
    <message>
        <source>General Device options</source>
        <translation>Allgemeine Geräteoptionen</translation>
    </message>
    <message>
        <source>Device commands</source>
        <translation>Gerätebefehle</translation>
    </message>
    <message>
        <source>SDR/Job commands</source>
        <translation>SDR-/Job-Befehle</translation>
    </message>
    <message>
        <source>Searching in list</source>
        <translation>Suche in der Liste</translation>
    </message>
    <message>
        <source>Analyse tools</source>
        <translation>Analysewerkzeuge</translation>
    </message>
    <message>
        <source>Edit Job</source>
        <translation>Job bearbeiten</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suche</translation>
    </message>
    <message>
        <source>Fast access to times</source>
        <translation>Schnellzugriff auf Zeiten</translation>
    </message>
    <message>
        <source>Result detail tools</source>
        <translation>Werkzeuge für Ergebnisdetails</translation>
    </message>
    <message>
        <source> Recordings</source>
        <translation> Aufzeichnungen</translation>
    </message>
    <message>
        <source> Measurement</source>
        <translation> Messung</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Connect SQL-DB...</source>
        <translation>SQL-DB verbinden...</translation>
    </message>
    <message>
        <source>Open a SQL-DB</source>
        <translation>Eine SQL-DB öffnen</translation>
    </message>
    <message>
        <source>Create local SQL-DB...</source>
        <translation>Lokale SQL-DB anlegen...</translation>
    </message>
    <message>
        <source>Create local SQLite database</source>
        <translation>Lokale SQLite-Datenbank anlegen</translation>
    </message>
    <message>
        <source>Import Measure File...</source>
        <translation>Messdatei importieren...</translation>
    </message>
    <message>
        <source>Import data to SQL-DB</source>
        <translation>Daten in die SQL-DB importieren</translation>
    </message>
    <message>
        <source>Load Recent</source>
        <translation>Zuletzt geöffnet</translation>
    </message>
    <message>
        <source>Close SQL-DB...</source>
        <translation>SQL-DB schließen...</translation>
    </message>
    <message>
        <source>Close SQL-DB</source>
        <translation>SQL-DB schließen</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>Einstellungen...</translation>
    </message>
    <message>
        <source>Open Settings dialogue</source>
        <translation>Einstellungsdialog öffnen</translation>
    </message>
    <message>
        <source>Load Settings...</source>
        <translation>Einstellungen laden...</translation>
    </message>
    <message>
        <source>Load Settings from file</source>
        <translation>Einstellungen aus Datei laden</translation>
    </message>
    <message>
        <source>Save Settings...</source>
        <translation>Einstellungen speichern...</translation>
    </message>
    <message>
        <source>Save Settings to file</source>
        <translation>Einstellungen in Datei speichern</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Standort</translation>
    </message>
    <message>
        <source>New location...</source>
        <translation>Neuer Standort...</translation>
    </message>
    <message>
        <source>Adds new location to list.</source>
        <translation>Fügt der Liste einen neuen Standort hinzu.</translation>
    </message>
    <message>
        <source>Update status of all locations</source>
        <translation>Status aller Standorte aktualisieren</translation>
    </message>
    <message>
        <source>Connects to all locations and polls the status.</source>
        <translation>Verbindet sich mit allen Standorten und fragt den Status ab.</translation>
    </message>
    <message>
        <source>Clear error status of all location</source>
        <translation>Fehlerstatus aller Standorte löschen</translation>
    </message>
    <message>
        <source>Connects to all locations and clear errors.</source>
        <translation>Verbindet sich mit allen Standorten und löscht die Fehler.</translation>
    </message>
    <message>
        <source>Selected Location</source>
        <translation>Gewählter Standort</translation>
    </message>
    <message>
        <source>Update status</source>
        <translation>Status aktualisieren</translation>
    </message>
    <message>
        <source>Connects to selected and polls the status.</source>
        <translation>Verbindet sich mit dem gewählten Standort und fragt den Status ab.</translation>
    </message>
    <message>
        <source>Clear errors</source>
        <translation>Fehler löschen</translation>
    </message>
    <message>
        <source>Connects to selected and clear errors.</source>
        <translation>Verbindet sich mit dem gewählten Standort und löscht die Fehler.</translation>
    </message>
    <message>
        <source>Switch permanent connection</source>
        <translation>Dauerverbindung umschalten</translation>
    </message>
    <message>
        <source>Starts/ends a permanent connection for retrieving measured values.</source>
        <translation>Startet/beendet eine Dauerverbindung zum Abruf der Messwerte.</translation>
    </message>
    <message>
        <source>Change destination IP...</source>
        <translation>Ziel-IP ändern...</translation>
    </message>
    <message>
        <source>Changes the IP address of the location to establish a connection.</source>
        <translation>Ändert die IP-Adresse des Standorts für den Verbindungsaufbau.</translation>
    </message>
    <message>
        <source>Edit configuration...</source>
        <translation>Konfiguration bearbeiten...</translation>
    </message>
    <message>
        <source>Edits the location configuration.</source>
        <translation>Bearbeitet die Konfiguration des Standorts.</translation>
    </message>
    <message>
        <source>Delete Location...</source>
        <translation>Standort löschen...</translation>
    </message>
    <message>
        <source>Deletes the location from the list.</source>
        <translation>Löscht den Standort aus der Liste.</translation>
    </message>
    <message>
        <source>Send alignment table...</source>
        <translation>Abgleichtabelle senden...</translation>
    </message>
    <message>
        <source>Sends new SDR alignment table.</source>
        <translation>Sendet eine neue SDR-Abgleichtabelle.</translation>
    </message>
    <message>
        <source>Selected SDR</source>
        <translation>Gewählter SDR</translation>
    </message>
    <message>
        <source>Add new Job...</source>
        <translation>Neuen Job hinzufügen...</translation>
    </message>
    <message>
        <source>Adds a new Job to the SDR, editing settings are opened.</source>
        <translation>Fügt dem SDR einen neuen Job hinzu, die Einstellungen werden geöffnet.</translation>
    </message>
    <message>
        <source>Delete SDR...</source>
        <translation>SDR löschen...</translation>
    </message>
    <message>
        <source>Deletes the missing SDR.</source>
        <translation>Löscht den fehlenden SDR.</translation>
    </message>
    <message>
        <source>Selected Job</source>
        <translation>Gewählter Job</translation>
    </message>
    <message>
        <source>Edit Job...</source>
        <translation>Job bearbeiten...</translation>
    </message>
    <message>
        <source>Edits the current Job configuration.</source>
        <translation>Bearbeitet die Konfiguration des aktuellen Jobs.</translation>
    </message>
    <message>
        <source>Start/Stop Job</source>
        <translation>Job starten/stoppen</translation>
    </message>
    <message>
        <source>Starts or stops the current Job.</source>
        <translation>Startet oder stoppt den aktuellen Job.</translation>
    </message>
    <message>
        <source>Delete Job...</source>
        <translation>Job löschen...</translation>
    </message>
    <message>
        <source>Deletes the current Job.</source>
        <translation>Löscht den aktuellen Job.</translation>
    </message>
    <message>
        <source>Measurement</source>
        <translation>Messung</translation>
    </message>
    <message>
        <source>Freeze/Resume</source>
        <translation>Einfrieren/Fortsetzen</translation>
    </message>
    <message>
        <source>Freeze or resume the realtime view.</source>
        <translation>Friert die Echtzeitansicht ein oder setzt sie fort.</translation>
    </message>
    <message>
        <source>Clear cache</source>
        <translation>Zwischenspeicher leeren</translation>
    </message>
    <message>
        <source>Clears the 60-second cache of the real-time view.</source>
        <translation>Leert den 60-Sekunden-Zwischenspeicher der Echtzeitansicht.</translation>
    </message>
    <message>
        <source>Set displayed RSSI range...</source>
        <translation>Angezeigten RSSI-Bereich festlegen...</translation>
    </message>
    <message>
        <source>Set the displayed RSSI range.</source>
        <translation>Legt den angezeigten RSSI-Bereich fest.</translation>
    </message>
    <message>
        <source>Search...</source>
        <translation>Suche...</translation>
    </message>
    <message>
        <source>Finds measurements, prepare events.</source>
        <translation>Sucht Messungen, bereitet Ereignisse auf.</translation>
    </message>
    <message>
        <source>Export to CSV...</source>
        <translation>Export als CSV...</translation>
    </message>
    <message>
        <source>Export spectrum to CSV file.</source>
        <translation>Exportiert das Spektrum in eine CSV-Datei.</translation>
    </message>
    <message>
        <source>Lower Display Selection</source>
        <translation>Auswahl der unteren Anzeige</translation>
    </message>
    <message>
        <source>Shows no additional view</source>
        <translation>Keine zusätzliche Ansicht</translation>
    </message>
    <message>
        <source>Does not show any additional view.</source>
        <translation>Zeigt keine zusätzliche Ansicht.</translation>
    </message>
    <message>
        <source>Shows WaterFall</source>
        <translation>Wasserfall anzeigen</translation>
    </message>
    <message>
        <source>Shows the waterfall diagram.</source>
        <translation>Zeigt das Wasserfalldiagramm.</translation>
    </message>
    <message>
        <source>Shows RSSI over Time</source>
        <translation>RSSI über der Zeit anzeigen</translation>
    </message>
    <message>
        <source>Shows RSSI over time.</source>
        <translation>Zeigt den RSSI über der Zeit.</translation>
    </message>
    <message>
        <source>Spectrum Peak Finder</source>
        <translation>Spitzenwertsuche im Spektrum</translation>
    </message>
    <message>
        <source>Peak Finder</source>
        <translation>Spitzenwertsuche</translation>
    </message>
    <message>
        <source>Enables/Disables peak finder.</source>
        <translation>Schaltet die Spitzenwertsuche ein/aus.</translation>
    </message>
    <message>
        <source>Peak Finder min SNR...</source>
        <translation>Mindest-SNR der Spitzenwertsuche...</translation>
    </message>
    <message>
        <source>Sets needed SNR for a peak finder.</source>
        <translation>Legt den nötigen SNR für die Spitzenwertsuche fest.</translation>
    </message>
    <message>
        <source>Peak Finder min Bandwidth...</source>
        <translation>Mindestbandbreite der Spitzenwertsuche...</translation>
    </message>
    <message>
        <source>Sets needed Bandwidth for a peak finder.</source>
        <translation>Legt die nötige Bandbreite für die Spitzenwertsuche fest.</translation>
    </message>
    <message>
        <source>Spectrum Min/Max hold</source>
        <translation>Min/Max-Halten im Spektrum</translation>
    </message>
    <message>
        <source>Min/Max hold</source>
        <translation>Min/Max-Halten</translation>
    </message>
    <message>
        <source>Enables/Disables min/max hold view.</source>
        <translation>Schaltet die Min/Max-Halten-Ansicht ein/aus.</translation>
    </message>
    <message>
        <source>Min/Max used Time...</source>
        <translation>Zeitraum für Min/Max...</translation>
    </message>
    <message>
        <source>Sets the time for Min/Max hold.</source>
        <translation>Legt den Zeitraum für Min/Max-Halten fest.</translation>
    </message>
    <message>
        <source>Spectrum Average</source>
        <translation>Mittelwert des Spektrums</translation>
    </message>
    <message>
        <source>Average spectrum</source>
        <translation>Gemitteltes Spektrum</translation>
    </message>
    <message>
        <source>Enables/Disables the average spectrum view.</source>
        <translation>Schaltet die Ansicht des gemittelten Spektrums ein/aus.</translation>
    </message>
    <message>
        <source>Average spectrum used Time...</source>
        <translation>Zeitraum für die Mittelung...</translation>
    </message>
    <message>
        <source>Sets the time for Average Spectrum.</source>
        <translation>Legt den Zeitraum für das gemittelte Spektrum fest.</translation>
    </message>
    <message>
        <source>Spectrum Auxiliary Lines</source>
        <translation>Hilfslinien im Spektrum</translation>
    </message>
    <message>
        <source>Adds a user-defined line to the spectrum view.</source>
        <translation>Fügt der Spektrumansicht eine benutzerdefinierte Linie hinzu.</translation>
    </message>
    <message>
        <source>Add vertical line</source>
        <translation>Senkrechte Linie hinzufügen</translation>
    </message>
    <message>
        <source>Add horizontal line</source>
        <translation>Waagerechte Linie hinzufügen</translation>
    </message>
    <message>
        <source>Edit next line</source>
        <translation>Nächste Linie bearbeiten</translation>
    </message>
    <message>
        <source>Sets the next line in edit mode.</source>
        <translation>Setzt die nächste Linie in den Bearbeitungsmodus.</translation>
    </message>
    <message>
        <source>Edit previous line</source>
        <translation>Vorherige Linie bearbeiten</translation>
    </message>
    <message>
        <source>Sets the previous line in edit mode.</source>
        <translation>Setzt die vorherige Linie in den Bearbeitungsmodus.</translation>
    </message>
    <message>
        <source>Cancels the editing mode</source>
        <translation>Bricht den Bearbeitungsmodus ab</translation>
    </message>
    <message>
        <source>Cancels the editing mode, the new line is discarded.</source>
        <translation>Bricht den Bearbeitungsmodus ab, die neue Linie wird verworfen.</translation>
    </message>
    <message>
        <source>Save and exits the editing mode</source>
        <translation>Speichert und beendet den Bearbeitungsmodus</translation>
    </message>
    <message>
        <source>Ends the editing mode, the new line is set.</source>
        <translation>Beendet den Bearbeitungsmodus, die neue Linie wird gesetzt.</translation>
    </message>
    <message>
        <source>Moves line up</source>
        <translation>Linie nach oben verschieben</translation>
    </message>
    <message>
        <source>Moves the current line upwards in edit mode.</source>
        <translation>Verschiebt die aktuelle Linie im Bearbeitungsmodus nach oben.</translation>
    </message>
    <message>
        <source>Moves line down</source>
        <translation>Linie nach unten verschieben</translation>
    </message>
    <message>
        <source>Moves the current line downwards in edit mode.</source>
        <translation>Verschiebt die aktuelle Linie im Bearbeitungsmodus nach unten.</translation>
    </message>
    <message>
        <source>Moves line left</source>
        <translation>Linie nach links verschieben</translation>
    </message>
    <message>
        <source>Moves the current line left in edit mode.</source>
        <translation>Verschiebt die aktuelle Linie im Bearbeitungsmodus nach links.</translation>
    </message>
    <message>
        <source>Moves line right</source>
        <translation>Linie nach rechts verschieben</translation>
    </message>
    <message>
        <source>Moves the current line right in edit mode.</source>
        <translation>Verschiebt die aktuelle Linie im Bearbeitungsmodus nach rechts.</translation>
    </message>
    <message>
        <source>Change to the next color</source>
        <translation>Zur nächsten Farbe wechseln</translation>
    </message>
    <message>
        <source>Changes the color of the current line in edit mode.</source>
        <translation>Ändert die Farbe der aktuellen Linie im Bearbeitungsmodus.</translation>
    </message>
    <message>
        <source>Change to the previous color</source>
        <translation>Zur vorherigen Farbe wechseln</translation>
    </message>
    <message>
        <source>Delete line</source>
        <translation>Linie löschen</translation>
    </message>
    <message>
        <source>Deletes the current line in edit mode.</source>
        <translation>Löscht die aktuelle Linie im Bearbeitungsmodus.</translation>
    </message>
    <message>
        <source>Spectrum View Type</source>
        <translation>Darstellung des Spektrums</translation>
    </message>
    <message>
        <source>Shows Spectrum as line</source>
        <translation>Spektrum als Linie anzeigen</translation>
    </message>
    <message>
        <source>Shows measurements as line.</source>
        <translation>Zeigt die Messwerte als Linie.</translation>
    </message>
    <message>
        <source>Shows Spectrum filled</source>
        <translation>Spektrum gefüllt anzeigen</translation>
    </message>
    <message>
        <source>Shows measurements as filled areas.</source>
        <translation>Zeigt die Messwerte als gefüllte Flächen.</translation>
    </message>
    <message>
        <source>Waterfall</source>
        <translation>Wasserfall</translation>
    </message>
    <message>
        <source>Start of the dynamic range...</source>
        <translation>Beginn des Dynamikbereichs...</translation>
    </message>
    <message>
        <source>Defines the start RSSI of the blue-colored dynamic range.</source>
        <translation>Legt den Start-RSSI des blau eingefärbten Dynamikbereichs fest.</translation>
    </message>
    <message>
        <source>Range of the dynamic range...</source>
        <translation>Umfang des Dynamikbereichs...</translation>
    </message>
    <message>
        <source>Sets the range in dB until red end is reached.</source>
        <translation>Legt den Bereich in dB fest, bis das rote Ende erreicht ist.</translation>
    </message>
    <message>
        <source>Windows</source>
        <translation>Fenster</translation>
    </message>
    <message>
        <source>Sql</source>
        <translation>SQL</translation>
    </message>
    <message>
        <source>Regenerate cache</source>
        <translation>Zwischenspeicher neu erzeugen</translation>
    </message>
    <message>
        <source>Regenerate fast access values</source>
        <translation>Schnellzugriffswerte neu erzeugen</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Ansicht</translation>
    </message>
    <message>
        <source>Save Windows</source>
        <translation>Fenster speichern</translation>
    </message>
    <message>
        <source>Save size and position of windows</source>
        <translation>Größe und Lage der Fenster speichern</translation>
    </message>
    <message>
        <source>Restore Windows</source>
        <translation>Fenster wiederherstellen</translation>
    </message>
    <message>
        <source>Restore size and position of windows</source>
        <translation>Größe und Lage der Fenster wiederherstellen</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Open User Guide</source>
        <translation>Benutzerhandbuch öffnen</translation>
    </message>
    <message>
        <source>Show initial help</source>
        <translation>Einstiegshilfe anzeigen</translation>
    </message>
    <message>
        <source>Help to start configure</source>
        <translation>Hilfe zum Einrichten</translation>
    </message>
    <message>
        <source>View in default style</source>
        <translation>Ansicht im Standardstil</translation>
    </message>
    <message>
        <source>Default windows style for GUI</source>
        <translation>Standard-Fensterstil der Oberfläche</translation>
    </message>
    <message>
        <source>View in light Fusion style</source>
        <translation>Ansicht im hellen Fusion-Stil</translation>
    </message>
    <message>
        <source>Light Fusion style for GUI</source>
        <translation>Heller Fusion-Stil der Oberfläche</translation>
    </message>
    <message>
        <source>View in dark Fusion style</source>
        <translation>Ansicht im dunklen Fusion-Stil</translation>
    </message>
    <message>
        <source>Dark Fusion style for GUI</source>
        <translation>Dunkler Fusion-Stil der Oberfläche</translation>
    </message>
    <message>
        <source>View in light Windows 11 style</source>
        <translation>Ansicht im hellen Windows-11-Stil</translation>
    </message>
    <message>
        <source>Light Windows 11 style for GUI</source>
        <translation>Heller Windows-11-Stil der Oberfläche</translation>
    </message>
    <message>
        <source>View in dark Windows 11 style</source>
        <translation>Ansicht im dunklen Windows-11-Stil</translation>
    </message>
    <message>
        <source>Dark Windows 11 style for GUI</source>
        <translation>Dunkler Windows-11-Stil der Oberfläche</translation>
    </message>
    <message>
        <source>About Qt...</source>
        <translation>Über Qt...</translation>
    </message>
    <message>
        <source>About %1...</source>
        <translation>Über %1...</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>Über...</translation>
    </message>
    <message>
        <source>Mi&amp;nimize</source>
        <translation>Mi&amp;nimieren</translation>
    </message>
    <message>
        <source>Ma&amp;ximize</source>
        <translation>Ma&amp;ximieren</translation>
    </message>
    <message>
        <source>&amp;Restore</source>
        <translation>&amp;Wiederherstellen</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Alignment</source>
        <translation>Abgleich</translation>
    </message>
    <message>
        <source>Open record file folder</source>
        <translation>Ordner der Aufzeichnungsdateien öffnen</translation>
    </message>
    <message>
        <source>Open drawer with record files</source>
        <translation>Öffnet den Ordner mit den Aufzeichnungsdateien</translation>
    </message>
    <message>
        <source>Create record file folder link on Desktop</source>
        <translation>Verknüpfung zum Aufzeichnungsordner auf dem Desktop anlegen</translation>
    </message>
    <message>
        <source>Create symblic link on desktop to record files drawer</source>
        <translation>Legt eine symbolische Verknüpfung zum Aufzeichnungsordner auf dem Desktop an</translation>
    </message>
    <message>
        <source>Open settings folder...</source>
        <translation>Einstellungsordner öffnen...</translation>
    </message>
    <message>
        <source>Open drawer with settings</source>
        <translation>Öffnet den Ordner mit den Einstellungen</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Ausblenden</translation>
    </message>
    <message>
        <source>Show...</source>
        <translation>Anzeigen...</translation>
    </message>
    <message>
        <source>Show alignement table for SDRs</source>
        <translation>Abgleichtabelle der SDRs anzeigen</translation>
    </message>
    <message>
        <source>Save size and state of windows</source>
        <translation>Größe und Zustand der Fenster speichern</translation>
    </message>
    <message>
        <source>Restore size and state of windows</source>
        <translation>Größe und Zustand der Fenster wiederherstellen</translation>
    </message>
    <message>
        <source>Hide when close</source>
        <translation>Beim Schließen ausblenden</translation>
    </message>
    <message>
        <source>Close button minimized into tray</source>
        <translation>Schließen-Schaltfläche minimiert in den Infobereich</translation>
    </message>
    <message>
        <source>Start with hidden GUI</source>
        <translation>Mit ausgeblendeter Oberfläche starten</translation>
    </message>
    <message>
        <source>Start minimized into tray</source>
        <translation>Minimiert im Infobereich starten</translation>
    </message>
    <message>
        <source>Program information</source>
        <translation>Programminformation</translation>
    </message>
    <message>
        <source>Hide GUI into tray</source>
        <translation>Oberfläche in den Infobereich ausblenden</translation>
    </message>
    <message>
        <source>With open GUI</source>
        <translation>Mit geöffneter Oberfläche</translation>
    </message>
    <message>
        <source>, Token buffer enabled.</source>
        <translation>, Token-Puffer aktiviert.</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>               : %1
</source>
        <translation>               : %1
</translation>
    </message>
    <message>
        <source>OndavisRecord</source>
        <translation>OndavisRecord</translation>
    </message>
    <message>
        <source>Program status</source>
        <translation>Programmstatus</translation>
    </message>
    <message>
        <source>      : </source>
        <translation>      : </translation>
    </message>
    <message>
        <source>Running</source>
        <translation>Läuft</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Angehalten</translation>
    </message>
    <message>
        <source>Last message</source>
        <translation>Letzte Meldung</translation>
    </message>
    <message>
        <source>        : %1
</source>
        <translation>      : %1
</translation>
    </message>
    <message>
        <source>No &apos;record path&apos; in configuration file found!</source>
        <translation>Kein &apos;record path&apos; in der Konfigurationsdatei gefunden!</translation>
    </message>
    <message>
        <source>&apos;record path&apos; does not exists
&lt;%1&gt;</source>
        <translation>&apos;record path&apos; existiert nicht
&lt;%1&gt;</translation>
    </message>
    <message>
        <source>Failed to create link on desktop!
%1</source>
        <translation>Verknüpfung auf dem Desktop konnte nicht angelegt werden!
%1</translation>
    </message>
    <message>
        <source>Drawer does not exists!
%1</source>
        <translation>Ordner existiert nicht!
%1</translation>
    </message>
    <message>
        <source>Close indication</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Do you want also to stop the running record?</source>
        <translation>Soll auch die laufende Aufzeichnung beendet werden?</translation>
    </message>
    <message>
        <source>Restarts</source>
        <translation>Neustarts</translation>
    </message>
    <message>
        <source>SQL-DB %1 is busy: another program holds it locked. Waiting for it...</source>
        <translation>SQL-DB %1 ist belegt: ein anderes Programm hält sie gesperrt. Warte darauf...</translation>
    </message>
    <message>
        <source>SQL-DB %1 opened.</source>
        <translation>SQL-DB %1 geöffnet.</translation>
    </message>
    <message>
        <source>Import of %1 file(s) not started: the SQL-DB could not be opened.</source>
        <translation type="vanished">Import von %1 Datei(en) nicht gestartet: die SQL-DB konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>SQL-DB %1 is busy: the import of %2 file(s) starts when it is free.</source>
        <translation type="vanished">SQL-DB %1 ist belegt: der Import von %2 Datei(en) startet, sobald sie frei ist.</translation>
    </message>
    <message>
        <source>Import of %1 file(s) not started: the SQL-DB was closed before it was free.</source>
        <translation type="vanished">Import von %1 Datei(en) nicht gestartet: die SQL-DB wurde geschlossen, bevor sie frei war.</translation>
    </message>
    <message>
        <source>Regenerating the cache of the SQL-DB...</source>
        <translation>Cache der SQL-DB wird neu erzeugt...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Regenerate cancelled; the SQL-DB is unchanged.</source>
        <translation>Neu erzeugen abgebrochen; die SQL-DB ist unverändert.</translation>
    </message>
    <message>
        <source>No result view.</source>
        <translation>Keine Ergebnisansicht.</translation>
    </message>
    <message>
        <source>Spectrum Power Min/Max hold...</source>
        <translation>Spektrumleistung Min/Max-Halten...</translation>
    </message>
    <message>
        <source>Minimum, maximum and average of a chosen range of stored data.</source>
        <translation>Minimum, Maximum und Mittelwert eines gewählten Bereichs gespeicherter Daten.</translation>
    </message>
    <message>
        <source>RSSI Min/Max/Avg over time...</source>
        <translation>RSSI Min/Max/Mittel über der Zeit...</translation>
    </message>
    <message>
        <source>Levels over time of a chosen range of stored data.</source>
        <translation>Pegel über der Zeit eines gewählten Bereichs gespeicherter Daten.</translation>
    </message>
    <message>
        <source>User Guide</source>
        <translation>Benutzerhandbuch</translation>
    </message>
    <message>
        <source>No program to show the user guide could be started.
The guide is here:
%1</source>
        <translation>Kein Programm zum Anzeigen des Benutzerhandbuchs konnte gestartet werden.
Das Handbuch liegt hier:
%1</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>Über %1</translation>
    </message>
    <message>
        <source>Regenerate running: the import of %1 file(s) starts when it has ended.</source>
        <translation type="vanished">Regenerieren läuft: der Import von %1 Datei(en) beginnt, wenn es beendet ist.</translation>
    </message>
    <message>
        <source>the editor was not rebuilt</source>
        <translation>der Editor wurde nicht neu aufgebaut</translation>
    </message>
    <message>
        <source>The job editor could not be opened again (%1): its edit is cancelled and the job measures again.</source>
        <translation>Der Job-Editor konnte nicht wieder geöffnet werden (%1): seine Bearbeitung ist abgebrochen, der Job misst wieder.</translation>
    </message>
    <message numerus="yes">
        <source>Import not started (files: %n): the SQL-DB could not be opened.</source>
        <translation>
            <numerusform>Import von %n Datei nicht gestartet: die SQL-DB konnte nicht geöffnet werden.</numerusform>
            <numerusform>Import von %n Dateien nicht gestartet: die SQL-DB konnte nicht geöffnet werden.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>SQL-DB %1 is busy: the import (files: %n) starts when it is free.</source>
        <translation>
            <numerusform>SQL-DB %1 ist belegt: der Import von %n Datei startet, sobald sie frei ist.</numerusform>
            <numerusform>SQL-DB %1 ist belegt: der Import von %n Dateien startet, sobald sie frei ist.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Regenerate running: the import (files: %n) starts when it has ended.</source>
        <translation>
            <numerusform>Regenerieren läuft: der Import von %n Datei beginnt, wenn es beendet ist.</numerusform>
            <numerusform>Regenerieren läuft: der Import von %n Dateien beginnt, wenn es beendet ist.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Import not started (files: %n): the SQL-DB was closed before it was free.</source>
        <translation>
            <numerusform>Import von %n Datei nicht gestartet: die SQL-DB wurde geschlossen, bevor sie frei war.</numerusform>
            <numerusform>Import von %n Dateien nicht gestartet: die SQL-DB wurde geschlossen, bevor sie frei war.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CNamedSharedMemory</name>
    <message>
        <source>no private folder for %1</source>
        <translation>kein eigener Ordner für %1</translation>
    </message>
    <message>
        <source>%1 is held by another process</source>
        <translation>%1 wird von einem anderen Prozess gehalten</translation>
    </message>
    <message>
        <source>%1 is not a shared region of this system</source>
        <translation>%1 ist kein gemeinsamer Speicherbereich dieses Systems</translation>
    </message>
    <message>
        <source>%1 is a symbolic link, not a shared region</source>
        <translation>%1 ist eine symbolische Verknüpfung, kein gemeinsamer Speicherbereich</translation>
    </message>
    <message>
        <source>%1 is a folder, not a shared region</source>
        <translation>%1 ist ein Ordner, kein gemeinsamer Speicherbereich</translation>
    </message>
    <message>
        <source>%1 is a FIFO, not a shared region</source>
        <translation>%1 ist ein FIFO, kein gemeinsamer Speicherbereich</translation>
    </message>
    <message>
        <source>%1 is a special file, not a shared region</source>
        <translation>%1 ist eine Gerätedatei oder ein Socket, kein gemeinsamer Speicherbereich</translation>
    </message>
    <message>
        <source>%1 belongs to another user</source>
        <translation>%1 gehört einem anderen Benutzer</translation>
    </message>
    <message>
        <source>%1 was cut short by another process (%2 of its %3 bytes are left)</source>
        <translation>%1 wurde von einem anderen Prozess gekürzt (%2 seiner %3 Bytes sind übrig)</translation>
    </message>
    <message>
        <source>%1 stayed busy for %2 ms</source>
        <translation>%1 blieb %2 ms lang belegt</translation>
    </message>
    <message>
        <source>the lock of %1 was not free within %2 ms</source>
        <translation>die Sperre von %1 wurde nicht innerhalb von %2 ms frei</translation>
    </message>
</context>
<context>
    <name>COndavisDoc</name>
    <message>
        <source>IP: &lt;%1&gt; is already present!</source>
        <translation>IP: &lt;%1&gt; ist bereits vorhanden!</translation>
    </message>
    <message>
        <source>Can not change, unknown entry %1</source>
        <translation>Ändern nicht möglich, unbekannter Eintrag %1</translation>
    </message>
    <message>
        <source>Out of memory!</source>
        <translation>Kein Speicher mehr!</translation>
    </message>
    <message>
        <source>Can not delete, unknown entry %1</source>
        <translation>Löschen nicht möglich, unbekannter Eintrag %1</translation>
    </message>
    <message>
        <source>In queue, waiting...</source>
        <translation>In der Warteschlange, bitte warten...</translation>
    </message>
    <message>
        <source>Error loading device list, no amount of devices!</source>
        <translation>Fehler beim Laden der Geräteliste, keine Geräteanzahl!</translation>
    </message>
    <message>
        <source>Error loading device list, status returns error</source>
        <translation>Fehler beim Laden der Geräteliste, Status meldet Fehler</translation>
    </message>
    <message>
        <source>Error loading device list, %1/%2 entries not load</source>
        <translation>Fehler beim Laden der Geräteliste, %1/%2 Einträge nicht geladen</translation>
    </message>
    <message>
        <source>Error writing device list!</source>
        <translation>Fehler beim Schreiben der Geräteliste!</translation>
    </message>
    <message>
        <source>Can not save file:
&lt;%1&gt;
Error: &apos;%2&apos;</source>
        <translation>Datei kann nicht gespeichert werden:
&lt;%1&gt;
Fehler: &apos;%2&apos;</translation>
    </message>
    <message>
        <source>No measurement present!</source>
        <translation>Keine Messung vorhanden!</translation>
    </message>
    <message>
        <source>Current [%1]</source>
        <translation>Aktuell [%1]</translation>
    </message>
    <message>
        <source>Minimum [%1]</source>
        <translation>Minimum [%1]</translation>
    </message>
    <message>
        <source>Maximum [%1]</source>
        <translation>Maximum [%1]</translation>
    </message>
    <message>
        <source>Average [%1]</source>
        <translation>Mittelwert [%1]</translation>
    </message>
    <message>
        <source>Legend</source>
        <translation>Legende</translation>
    </message>
    <message>
        <source>Record name:</source>
        <translation>Aufzeichnungsname:</translation>
    </message>
    <message>
        <source>Record time:</source>
        <translation>Aufzeichnungszeit:</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Dauer:</translation>
    </message>
    <message>
        <source>%1 [ms]</source>
        <translation>%1 [ms]</translation>
    </message>
    <message>
        <source>Record description:</source>
        <translation>Aufzeichnungsbeschreibung:</translation>
    </message>
    <message>
        <source>SDR type:</source>
        <translation>SDR-Typ:</translation>
    </message>
    <message>
        <source>SDR serial number:</source>
        <translation>SDR-Seriennummer:</translation>
    </message>
    <message>
        <source>Receiver number:</source>
        <translation>Empfängernummer:</translation>
    </message>
    <message>
        <source>Stream number:</source>
        <translation>Stream-Nummer:</translation>
    </message>
    <message>
        <source>Gain Level:</source>
        <translation>Verstärkungsstufe:</translation>
    </message>
    <message>
        <source>Attenuator:</source>
        <translation>Dämpfungsglied:</translation>
    </message>
    <message>
        <source>Insertion Loss:</source>
        <translation>Einfügedämpfung:</translation>
    </message>
    <message>
        <source>%1 [dB]</source>
        <translation>%1 [dB]</translation>
    </message>
    <message>
        <source>Frequency [Hz]</source>
        <translation>Frequenz [Hz]</translation>
    </message>
    <message>
        <source>Error failed to send!</source>
        <translation>Fehler: Senden fehlgeschlagen!</translation>
    </message>
    <message>
        <source>Can not add Job, no device!</source>
        <translation>Job kann nicht hinzugefügt werden, kein Gerät!</translation>
    </message>
    <message>
        <source>Failed to add Job!</source>
        <translation>Hinzufügen des Jobs fehlgeschlagen!</translation>
    </message>
    <message>
        <source>Can not change Job, no device!</source>
        <translation>Job kann nicht geändert werden, kein Gerät!</translation>
    </message>
    <message>
        <source>Failed to edit Job!</source>
        <translation>Bearbeiten des Jobs fehlgeschlagen!</translation>
    </message>
    <message>
        <source>Can not delete SDR!</source>
        <translation>SDR kann nicht gelöscht werden!</translation>
    </message>
    <message>
        <source>Can not get device!</source>
        <translation>Gerät nicht verfügbar!</translation>
    </message>
    <message>
        <source>No private temporary folder for the prepared config!</source>
        <translation>Kein privater temporärer Ordner für die vorbereitete Konfiguration!</translation>
    </message>
    <message>
        <source>Can not read prepared config!</source>
        <translation>Vorbereitete Konfiguration kann nicht gelesen werden!</translation>
    </message>
    <message>
        <source>No data in prepared config!</source>
        <translation>Keine Daten in der vorbereiteten Konfiguration!</translation>
    </message>
    <message>
        <source>File data not accepted for sending!</source>
        <translation>Dateidaten zum Senden nicht angenommen!</translation>
    </message>
    <message>
        <source>Load device data before generate new configuration!</source>
        <translation>Gerätedaten laden, bevor eine neue Konfiguration erzeugt wird!</translation>
    </message>
    <message>
        <source>Error, SDR(s) can not written!</source>
        <translation>Fehler, SDR(s) können nicht geschrieben werden!</translation>
    </message>
    <message>
        <source>Error, Records(s) can not written!</source>
        <translation>Fehler, Aufzeichnung(en) können nicht geschrieben werden!</translation>
    </message>
    <message>
        <source>Error, RecordAssignments(s) can not written!</source>
        <translation>Fehler, Aufzeichnungszuordnung(en) können nicht geschrieben werden!</translation>
    </message>
    <message>
        <source>Error, EventsCfg(s) can not written!</source>
        <translation>Fehler, Ereigniskonfiguration(en) können nicht geschrieben werden!</translation>
    </message>
    <message>
        <source>Error, EventsAssign(s) can not written!</source>
        <translation>Fehler, Ereigniszuordnung(en) können nicht geschrieben werden!</translation>
    </message>
    <message>
        <source>Can not write the prepared config!</source>
        <translation>Die vorbereitete Konfiguration kann nicht geschrieben werden!</translation>
    </message>
    <message>
        <source>Edit Job...</source>
        <translation>Job bearbeiten...</translation>
    </message>
    <message>
        <source>Device not found!</source>
        <translation>Gerät nicht gefunden!</translation>
    </message>
    <message>
        <source>No data!</source>
        <translation>Keine Daten!</translation>
    </message>
    <message>
        <source>Not supported record type</source>
        <translation>Aufzeichnungstyp nicht unterstützt</translation>
    </message>
    <message>
        <source>SDR is not present</source>
        <translation>SDR ist nicht vorhanden</translation>
    </message>
    <message>
        <source>Location numbering error!</source>
        <translation>Fehler in der Standortnummerierung!</translation>
    </message>
    <message>
        <source>Unknown SDR</source>
        <translation>Unbekannter SDR</translation>
    </message>
    <message>
        <source>Can not start tempoary Job</source>
        <translation>Temporärer Job kann nicht gestartet werden</translation>
    </message>
    <message>
        <source>Error: &apos;RecordPath&apos; must be an absolute folder!</source>
        <translation type="vanished">Fehler: &apos;RecordPath&apos; muss ein absoluter Ordner sein!</translation>
    </message>
    <message>
        <source>Error: &apos;BaseFileName&apos; must be a plain file name!</source>
        <translation type="vanished">Fehler: &apos;BaseFileName&apos; muss ein einfacher Dateiname sein!</translation>
    </message>
    <message>
        <source>Can not edit location, no device!</source>
        <translation>Standort kann nicht bearbeitet werden, kein Gerät!</translation>
    </message>
    <message>
        <source>No location data loaded from devcie</source>
        <translation>Keine Standortdaten vom Gerät geladen</translation>
    </message>
    <message>
        <source>Error can not write file</source>
        <translation>Fehler: Datei kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Can not start editor!</source>
        <translation>Editor kann nicht gestartet werden!</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>The changed configuration is not uploaded:
%1</source>
        <translation>Die geänderte Konfiguration wurde nicht hochgeladen:
%1</translation>
    </message>
    <message>
        <source>Change basic config...</source>
        <translation>Grundkonfiguration ändern...</translation>
    </message>
    <message>
        <source>Do you want upload the changed configuration?</source>
        <translation>Soll die geänderte Konfiguration hochgeladen werden?</translation>
    </message>
    <message>
        <source>Found measurement at %1</source>
        <translation>Messung gefunden um %1</translation>
    </message>
    <message>
        <source>, %1 tabs are above the upper tolerance limit</source>
        <translation>, %1 Messpunkte liegen über der oberen Toleranzgrenze</translation>
    </message>
    <message>
        <source>, %1 tabs are below the lower tolerance limit</source>
        <translation>, %1 Messpunkte liegen unter der unteren Toleranzgrenze</translation>
    </message>
    <message>
        <source>.</source>
        <translation>.</translation>
    </message>
    <message>
        <source>No further measurements were found.</source>
        <translation>Keine weiteren Messungen gefunden.</translation>
    </message>
    <message>
        <source>Can not add events to SQL database...</source>
        <translation>Ereignisse können nicht zur SQL-Datenbank hinzugefügt werden...</translation>
    </message>
    <message>
        <source>No device selected...</source>
        <translation>Kein Gerät gewählt...</translation>
    </message>
    <message>
        <source>Can not add evet &lt;%1&gt;</source>
        <translation>Ereignis kann nicht hinzugefügt werden &lt;%1&gt;</translation>
    </message>
    <message>
        <source>Error writing settings!</source>
        <translation>Fehler beim Schreiben der Einstellungen!</translation>
    </message>
    <message>
        <source>Regenerate SQL-DB: Can not open!</source>
        <translation>SQL-DB neu erzeugen: Öffnen nicht möglich!</translation>
    </message>
    <message>
        <source>%1: %2
</source>
        <translation>%1: %2
</translation>
    </message>
    <message>
        <source>Location %1, record %2: %3
</source>
        <translation type="vanished">Standort %1, Aufzeichnung %2: %3
</translation>
    </message>
    <message>
        <source>Update record time: %1
</source>
        <translation type="vanished">Aufzeichnungszeit aktualisieren: %1
</translation>
    </message>
    <message>
        <source>Record assign data corrupt!</source>
        <translation>Daten der Aufzeichnungszuordnung beschädigt!</translation>
    </message>
    <message>
        <source>Event data corrupt!</source>
        <translation>Ereignisdaten beschädigt!</translation>
    </message>
    <message>
        <source>SDR data corrupt!</source>
        <translation>SDR-Daten beschädigt!</translation>
    </message>
    <message>
        <source>Event assign data corrupt!</source>
        <translation>Daten der Ereigniszuordnung beschädigt!</translation>
    </message>
    <message>
        <source>Event config data corrupt!</source>
        <translation>Daten der Ereigniskonfiguration beschädigt!</translation>
    </message>
    <message>
        <source>Assign Event data corrupt!</source>
        <translation>Daten der Ereigniszuweisung beschädigt!</translation>
    </message>
    <message>
        <source>No Instance</source>
        <translation>Keine Instanz</translation>
    </message>
    <message>
        <source>No location selected...</source>
        <translation>Kein Standort gewählt...</translation>
    </message>
    <message>
        <source>No record selected...</source>
        <translation>Keine Aufzeichnung gewählt...</translation>
    </message>
    <message>
        <source>No SQL data base open...</source>
        <translation>Keine SQL-Datenbank geöffnet...</translation>
    </message>
    <message>
        <source>No measurement data present...</source>
        <translation>Keine Messdaten vorhanden...</translation>
    </message>
    <message>
        <source>No more measurements.</source>
        <translation>Keine weiteren Messungen.</translation>
    </message>
    <message>
        <source>The text editor could not be started: %1
(%2)
The location settings stay unchanged.
Name an installed editor under &quot;TextEditor&quot; in a settings file and take it with &quot;Load Settings...&quot;, or set VISUAL or EDITOR before starting the viewer.</source>
        <translation>Der Texteditor konnte nicht gestartet werden: %1
(%2)
Die Standorteinstellungen bleiben unverändert.
Tragen Sie unter &quot;TextEditor&quot; in einer Einstellungsdatei einen installierten Editor ein und übernehmen Sie ihn mit &quot;Einstellungen laden...&quot;, oder setzen Sie VISUAL oder EDITOR vor dem Start des Viewers.</translation>
    </message>
    <message>
        <source>%1 (location %2)</source>
        <translation type="vanished">%1 (Standort %2)</translation>
    </message>
    <message>
        <source>record %1 (location %2)</source>
        <translation type="vanished">Job %1 (Standort %2)</translation>
    </message>
    <message>
        <source>Regenerated %1 locations, %2 records and %3 files.</source>
        <translation type="vanished">%1 Standorte, %2 Jobs und %3 Dateien neu aufgebaut.</translation>
    </message>
    <message>
        <source>No measurements stored for: %1.</source>
        <translation type="vanished">Keine Messungen gespeichert für: %1.</translation>
    </message>
    <message>
        <source>Regenerate SQL-DB: already running.</source>
        <translation>SQL-DB neu erzeugen: läuft bereits.</translation>
    </message>
    <message>
        <source>Regenerate SQL-DB: an import is running; regenerate when it has ended.</source>
        <translation>SQL-DB neu erzeugen: ein Import läuft; bitte nach seinem Ende neu erzeugen.</translation>
    </message>
    <message>
        <source>A summary is being built already.</source>
        <translation>Es wird bereits eine Zusammenfassung erstellt.</translation>
    </message>
    <message>
        <source>Unknown summary.</source>
        <translation>Unbekannte Zusammenfassung.</translation>
    </message>
    <message>
        <source>No stored measurement is shown.</source>
        <translation>Es wird keine gespeicherte Messung gezeigt.</translation>
    </message>
    <message>
        <source>No database is open.</source>
        <translation>Keine Datenbank geöffnet.</translation>
    </message>
    <message>
        <source>Range is invalid!</source>
        <translation>Bereich ist ungültig!</translation>
    </message>
    <message>
        <source>No measurements stored in the chosen range.</source>
        <translation>Im gewählten Bereich sind keine Messungen gespeichert.</translation>
    </message>
    <message>
        <source>The summary can not be shown.</source>
        <translation>Die Zusammenfassung kann nicht gezeigt werden.</translation>
    </message>
    <message>
        <source>The host name of &lt;%1...&gt; is longer than %2 characters!</source>
        <translation>Der Hostname von &lt;%1...&gt; ist länger als %2 Zeichen!</translation>
    </message>
    <message>
        <source>The stored measurements could not be read (%1); trying again...</source>
        <translation>Die gespeicherten Messungen konnten nicht gelesen werden (%1); neuer Versuch...</translation>
    </message>
    <message>
        <source>The stored measurements were read.</source>
        <translation>Die gespeicherten Messungen wurden gelesen.</translation>
    </message>
</context>
<context>
    <name>COndavisLoadThread</name>
    <message>
        <source>Can not load, no file name</source>
        <translation>Laden nicht möglich, kein Dateiname</translation>
    </message>
    <message>
        <source>Can append to external load class</source>
        <translation>Anhängen an externe Ladeklasse möglich</translation>
    </message>
    <message>
        <source>Can not load, no resouce</source>
        <translation>Laden nicht möglich, keine Ressource</translation>
    </message>
    <message>
        <source>Error: Can not create internal resources&apos;!</source>
        <translation>Fehler: Interne Ressourcen können nicht angelegt werden&apos;!</translation>
    </message>
    <message>
        <source>Error: Can not start thread&apos;!</source>
        <translation>Fehler: Thread kann nicht gestartet werden&apos;!</translation>
    </message>
    <message>
        <source>Import stopped, not stored: %1
</source>
        <translation>Import angehalten, nicht gespeichert: %1
</translation>
    </message>
    <message>
        <source>Cannot add data to SQL-DB: %1!</source>
        <translation>Daten können nicht zur SQL-DB hinzugefügt werden: %1!</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>SDR HW		: %1
</source>
        <translation>SDR-HW		: %1
</translation>
    </message>
    <message>
        <source>Records		: %1
</source>
        <translation>Aufzeichnungen	: %1
</translation>
    </message>
    <message>
        <source>Measurement	: %1
</source>
        <translation>Messung		: %1
</translation>
    </message>
    <message>
        <source>Status		: File loaded until end
</source>
        <translation>Status		: Datei bis zum Ende geladen
</translation>
    </message>
    <message>
        <source>Status		: File was corrupt, data may lost
</source>
        <translation>Status		: Datei war beschädigt, Daten evtl. verloren
</translation>
    </message>
    <message>
        <source>Status		: Data was unknown, ignored
</source>
        <translation>Status		: Daten waren unbekannt, ignoriert
</translation>
    </message>
    <message>
        <source>Status		: SQL-DB rejects to add data
</source>
        <translation>Status		: SQL-DB lehnt das Hinzufügen ab
</translation>
    </message>
    <message>
        <source>Duration		: %1 days, %2:%3:%4 (hh:mm:ss)
</source>
        <translation>Dauer		: %1 Tage, %2:%3:%4 (hh:mm:ss)
</translation>
    </message>
    <message>
        <source>Start		: %1
</source>
        <translation>Beginn		: %1
</translation>
    </message>
    <message>
        <source>End		: %1
</source>
        <translation>Ende		: %1
</translation>
    </message>
    <message>
        <source>Can not load: %1</source>
        <translation>Laden nicht möglich: %1</translation>
    </message>
    <message>
        <source>Imported data:
</source>
        <translation>Importierte Daten:
</translation>
    </message>
    <message>
        <source>File		: %1
</source>
        <translation>Datei		: %1
</translation>
    </message>
    <message>
        <source>Location		: %1
</source>
        <translation>Standort		: %1
</translation>
    </message>
    <message>
        <source>Device		: %1
</source>
        <translation>Gerät		: %1
</translation>
    </message>
    <message>
        <source>Importing file %1 of %2: %3 measurements stored</source>
        <translation type="vanished">Importiere Datei %1 von %2: %3 Messungen gespeichert</translation>
    </message>
    <message>
        <source>Import ended: %1 of %2 files stored, %3 skipped as already stored, %4 damaged; %5 measurements stored</source>
        <translation type="vanished">Import beendet: %1 von %2 Dateien gespeichert, %3 bereits gespeichert und übersprungen, %4 beschädigt; %5 Messungen gespeichert</translation>
    </message>
    <message>
        <source>%1 is not a regular file</source>
        <translation>%1 ist keine reguläre Datei</translation>
    </message>
    <message>
        <source>Import ended: %1 of %2 files stored</source>
        <translation type="vanished">Import beendet: %1 von %2 Dateien gespeichert</translation>
    </message>
    <message>
        <source>, %1 completed</source>
        <translation>, %1 vervollständigt</translation>
    </message>
    <message>
        <source>, %1 skipped as already stored</source>
        <translation>, %1 bereits gespeichert und übersprungen</translation>
    </message>
    <message>
        <source>, %1 not stored as the SQL-DB stayed busy</source>
        <translation>, %1 nicht gespeichert, da die SQL-DB belegt blieb</translation>
    </message>
    <message>
        <source>, %1 damaged</source>
        <translation>, %1 beschädigt</translation>
    </message>
    <message>
        <source>, %1 not stored</source>
        <translation>, %1 nicht gespeichert</translation>
    </message>
    <message>
        <source>; %1 measurements stored</source>
        <translation type="vanished">; %1 Messungen gespeichert</translation>
    </message>
    <message>
        <source> (not stored: %1)</source>
        <translation> (nicht gespeichert: %1)</translation>
    </message>
    <message>
        <source>%1: SQL-DB is busy (locked by another program), waiting</source>
        <translation>%1: SQL-DB ist belegt (von einem anderen Programm gesperrt), warte</translation>
    </message>
    <message>
        <source>%1: not stored, SQL-DB stayed busy: %2</source>
        <translation>%1: nicht gespeichert, SQL-DB blieb belegt: %2</translation>
    </message>
    <message>
        <source>Status		: Stored before in part, completed
</source>
        <translation>Status		: Zuvor teilweise gespeichert, vervollständigt
</translation>
    </message>
    <message>
        <source>Status		: Not stored: %1
</source>
        <translation>Status		: Nicht gespeichert: %1
</translation>
    </message>
    <message>
        <source>%1 holds no measurement and is not imported</source>
        <translation>%1 enthält keine Messung und wird nicht importiert</translation>
    </message>
    <message>
        <source>Can not load: %1 &apos;%2&apos;</source>
        <translation>Laden nicht möglich: %1 &apos;%2&apos;</translation>
    </message>
    <message>
        <source>, %1 without measurement</source>
        <translation>, %1 ohne Messung</translation>
    </message>
    <message numerus="yes">
        <source>Importing file %1 of %2: measurements stored: %n</source>
        <translation>
            <numerusform>Importiere Datei %1 von %2: %n Messung gespeichert</numerusform>
            <numerusform>Importiere Datei %1 von %2: %n Messungen gespeichert</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Import ended: files stored: %1 of %n</source>
        <translation>
            <numerusform>Import beendet: %1 von %n Datei gespeichert</numerusform>
            <numerusform>Import beendet: %1 von %n Dateien gespeichert</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>; measurements stored: %n</source>
        <translation>
            <numerusform>; %n Messung gespeichert</numerusform>
            <numerusform>; %n Messungen gespeichert</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>COndavisSaveResult</name>
    <message>
        <source>Error: Internal can not start!</source>
        <translation>Fehler: Interner Start nicht möglich!</translation>
    </message>
    <message>
        <source>%1Sync object failed</source>
        <translation>%1Synchronisationsobjekt fehlgeschlagen</translation>
    </message>
    <message>
        <source>%1Failed to write into file &apos;%2&apos;: &apos;%3&apos;</source>
        <translation>%1Schreiben in die Datei &apos;%2&apos; fehlgeschlagen: &apos;%3&apos;</translation>
    </message>
    <message>
        <source>%1%2 records were not saved: the recorder produced them faster than they could be written</source>
        <translation type="vanished">%1%2 Datensätze wurden nicht gespeichert: der Rekorder hat sie schneller erzeugt, als sie geschrieben werden konnten</translation>
    </message>
    <message>
        <source>%1%2 records were not saved while writing was paused</source>
        <translation type="vanished">%1%2 Datensätze wurden nicht gespeichert, während das Schreiben angehalten war</translation>
    </message>
    <message>
        <source>%1Internal error: No file configuration given configured!</source>
        <translation>%1Interner Fehler: Keine Dateikonfiguration angegeben!</translation>
    </message>
    <message>
        <source>%1Can not open file for writing: &apos;%2&apos;: &apos;%3&apos;</source>
        <translation>%1Datei kann nicht zum Schreiben geöffnet werden: &apos;%2&apos;: &apos;%3&apos;</translation>
    </message>
    <message>
        <source>%1Failed to delete &apos;%2&apos;: &apos;%3&apos;</source>
        <translation>%1Löschen von &apos;%2&apos; fehlgeschlagen: &apos;%3&apos;</translation>
    </message>
    <message>
        <source>and %1 more files failed.</source>
        <translation>und %1 weitere Dateien fehlgeschlagen.</translation>
    </message>
    <message>
        <source>%1Info: Avaible disk space is low: %2</source>
        <translation>%1Info: Freier Speicherplatz wird knapp: %2</translation>
    </message>
    <message>
        <source>%1%2 records were not saved: writing still failed when the recorder stopped</source>
        <translation type="vanished">%1%2 Datensätze wurden nicht gespeichert: Das Schreiben schlug beim Beenden des Rekorders immer noch fehl</translation>
    </message>
    <message>
        <source>%1Info: Removed %2 files that held only their header: %3</source>
        <translation type="vanished">%1Info: %2 Dateien entfernt, die nur ihren Kopf enthielten: %3</translation>
    </message>
    <message>
        <source>%1%2 No file is deleted for disk space.</source>
        <translation type="vanished">%1%2 Für Speicherplatz wird keine Datei gelöscht.</translation>
    </message>
    <message>
        <source>%1Warning: The free space of the record folder &apos;%2&apos; can not be read; no file is deleted for disk space.</source>
        <translation>%1Warnung: Der freie Speicherplatz des Aufzeichnungsordners &apos;%2&apos; kann nicht gelesen werden; für Speicherplatz wird keine Datei gelöscht.</translation>
    </message>
    <message>
        <source>%1Info: Low disk space: deleted %2 files (%3 hours from %4 to %5, %6).</source>
        <translation type="vanished">%1Info: Wenig Speicherplatz: %2 Dateien gelöscht (%3 Stunden von %4 bis %5, %6).</translation>
    </message>
    <message>
        <source>%1Warning: Kept %2 files that are damaged or cut off after their header and may hold measurements: %3</source>
        <translation type="vanished">%1Warnung: %2 Dateien behalten, die hinter ihrem Kopf beschädigt sind oder abbrechen und Messungen enthalten können: %3</translation>
    </message>
    <message>
        <source>%1Info: Kept %2 files cut off within their header, whose location can not be read: %3</source>
        <translation type="vanished">%1Info: %2 Dateien behalten, die innerhalb ihres Kopfes abbrechen und deren Standort sich nicht lesen lässt: %3</translation>
    </message>
    <message>
        <source>%1Info: Kept %2 empty files (0 bytes), which hold no measurement: %3</source>
        <translation type="vanished">%1Info: %2 leere Dateien (0 Byte) behalten, die keine Messung enthalten: %3</translation>
    </message>
    <message>
        <source>%1Info: Older than %2 days: deleted %3 files (%4 hours from %5 to %6, %7).</source>
        <translation type="vanished">%1Info: Älter als %2 Tage: %3 Dateien gelöscht (%4 Stunden von %5 bis %6, %7).</translation>
    </message>
    <message>
        <source>%1Warning: Low disk space: %2 free, &apos;MinDiskSpace&apos; is %3. Deleting all %4 files the clean-up may delete (%5 hours from %6 to %7, %8) would still leave %9 missing: no file is deleted.</source>
        <translation type="vanished">%1Warnung: Wenig Speicherplatz: %2 frei, &apos;MinDiskSpace&apos; ist %3. Auch wenn alle %4 Dateien gelöscht würden, die die Bereinigung löschen darf (%5 Stunden von %6 bis %7, %8), fehlten noch %9: keine Datei wird gelöscht.</translation>
    </message>
    <message>
        <source>a writer holds it open</source>
        <translation>ein Schreiber hält sie offen</translation>
    </message>
    <message>
        <source>it changed while it was deleted</source>
        <translation>sie hat sich beim Löschen geändert</translation>
    </message>
    <message>
        <source>%1Info: The clock was set forward by %2 s. Files named up to %3 age only by the time that really passes, later ones by their names. For disk space the oldest files still go first; only the open file and those of the current and previous hour are kept.</source>
        <translation>%1Info: Die Uhr wurde um %2 s vorgestellt. Dateien, die bis %3 benannt wurden, altern nur um die wirklich vergehende Zeit, spätere nach ihrem Namen. Für Speicherplatz werden weiterhin die ältesten Dateien zuerst gelöscht; nur die offene Datei und die der aktuellen und der vorigen Stunde bleiben.</translation>
    </message>
    <message>
        <source>%1Info: The clock was set back by %2 s. It takes back an earlier step forward: the files named before that step age by their names again. Files named after %3 are taken for disk space like any other, the oldest first.</source>
        <translation>%1Info: Die Uhr wurde um %2 s zurückgestellt. Das nimmt ein früheres Vorstellen zurück: Die vor jenem Schritt benannten Dateien altern wieder nach ihrem Namen. Dateien, die nach %3 benannt sind, werden für Speicherplatz wie alle anderen gelöscht, die ältesten zuerst.</translation>
    </message>
    <message>
        <source>%1The file &apos;%2&apos; was replaced or deleted by another program while it was being written: writing goes on in &apos;%3&apos;, which holds all it held</source>
        <translation>%1Die Datei &apos;%2&apos; wurde während des Schreibens von einem anderen Programm ersetzt oder gelöscht: Das Schreiben geht in &apos;%3&apos; weiter, die alles enthält, was sie enthielt</translation>
    </message>
    <message>
        <source>%1The file &apos;%2&apos; was emptied by another program while it was being written: writing goes on in &apos;%3&apos;, which begins with the header and the configuration as every file does</source>
        <translation>%1Die Datei &apos;%2&apos; wurde während des Schreibens von einem anderen Programm geleert: Das Schreiben geht in &apos;%3&apos; weiter, die wie jede Datei mit dem Kopf und der Konfiguration beginnt</translation>
    </message>
    <message>
        <source>%1The file &apos;%2&apos; was moved away by another program while it was being written, and no new file can be made in its place: writing goes on into it where it is now, until a new file can be made</source>
        <translation>%1Die Datei &apos;%2&apos; wurde während des Schreibens von einem anderen Programm verschoben, und an ihrer Stelle kann keine neue Datei angelegt werden: Das Schreiben geht in sie weiter, wo sie jetzt ist, bis eine neue Datei angelegt werden kann</translation>
    </message>
    <message numerus="yes">
        <source>%1Info: Removed files that held only their header (%n): %2</source>
        <translation>
            <numerusform>%1Info: %n Datei entfernt, die nur ihren Kopf enthielt: %2</numerusform>
            <numerusform>%1Info: %n Dateien entfernt, die nur ihren Kopf enthielten: %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1Warning: Kept files that are damaged or cut off after their header and may hold measurements (%n): %2</source>
        <translation>
            <numerusform>%1Warnung: %n Datei behalten, die hinter ihrem Kopf beschädigt ist oder abbricht und Messungen enthalten kann: %2</numerusform>
            <numerusform>%1Warnung: %n Dateien behalten, die hinter ihrem Kopf beschädigt sind oder abbrechen und Messungen enthalten können: %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1Info: Kept files cut off within their header, whose location can not be read (%n): %2</source>
        <translation>
            <numerusform>%1Info: %n Datei behalten, die innerhalb ihres Kopfes abbricht und deren Standort sich nicht lesen lässt: %2</numerusform>
            <numerusform>%1Info: %n Dateien behalten, die innerhalb ihres Kopfes abbrechen und deren Standort sich nicht lesen lässt: %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1Info: Kept empty files (0 bytes), which hold no measurement (%n): %2</source>
        <translation>
            <numerusform>%1Info: %n leere Datei (0 Byte) behalten, die keine Messung enthält: %2</numerusform>
            <numerusform>%1Info: %n leere Dateien (0 Byte) behalten, die keine Messung enthalten: %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1Records not saved (%n): the recorder produced them faster than they could be written</source>
        <translation>
            <numerusform>%1Nicht gespeichert: %n Datensatz, der Rekorder hat ihn schneller erzeugt, als er geschrieben werden konnte</numerusform>
            <numerusform>%1Nicht gespeichert: %n Datensätze, der Rekorder hat sie schneller erzeugt, als sie geschrieben werden konnten</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1Records not saved (%n): writing still failed when the recorder stopped</source>
        <translation>
            <numerusform>%1Nicht gespeichert: %n Datensatz, da das Schreiben beim Beenden des Rekorders immer noch fehlschlug</numerusform>
            <numerusform>%1Nicht gespeichert: %n Datensätze, da das Schreiben beim Beenden des Rekorders immer noch fehlschlug</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1Records not saved while writing was paused (%n)</source>
        <translation>
            <numerusform>%1Nicht gespeichert, während das Schreiben angehalten war: %n Datensatz</numerusform>
            <numerusform>%1Nicht gespeichert, während das Schreiben angehalten war: %n Datensätze</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1Info: Older than %2 d: deleted files (%n): %3 h from %4 to %5, %6.</source>
        <translation>
            <numerusform>%1Info: Älter als %2 d: %n Datei gelöscht (%3 h von %4 bis %5, %6).</numerusform>
            <numerusform>%1Info: Älter als %2 d: %n Dateien gelöscht (%3 h von %4 bis %5, %6).</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1Info: Low disk space: deleted files (%n): %2 h from %3 to %4, %5.</source>
        <translation>
            <numerusform>%1Info: Wenig Speicherplatz: %n Datei gelöscht (%2 h von %3 bis %4, %5).</numerusform>
            <numerusform>%1Info: Wenig Speicherplatz: %n Dateien gelöscht (%2 h von %3 bis %4, %5).</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1Warning: Low disk space: %2 free, &apos;MinDiskSpace&apos; is %3. Deleting every file the clean-up may delete (%n, %4 h from %5 to %6, %7) would still leave %8 missing: no file is deleted.</source>
        <translation>
            <numerusform>%1Warnung: Wenig Speicherplatz: %2 frei, &apos;MinDiskSpace&apos; ist %3. Auch wenn die %n Datei gelöscht würde, die die Bereinigung löschen darf (%4 h von %5 bis %6, %7), fehlten noch %8: keine Datei wird gelöscht.</numerusform>
            <numerusform>%1Warnung: Wenig Speicherplatz: %2 frei, &apos;MinDiskSpace&apos; ist %3. Auch wenn alle %n Dateien gelöscht würden, die die Bereinigung löschen darf (%4 h von %5 bis %6, %7), fehlten noch %8: keine Datei wird gelöscht.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>COndavisScheduler</name>
    <message>
        <source>Error: File transmission: Unsupported usDataSize %1.</source>
        <translation>Fehler: Dateiübertragung: Nicht unterstützte usDataSize %1.</translation>
    </message>
    <message>
        <source>Error: File transmission: LocalCfg to big.</source>
        <translation>Fehler: Dateiübertragung: LocalCfg zu groß.</translation>
    </message>
    <message>
        <source>File transmission: Segment not expected.</source>
        <translation>Dateiübertragung: Segment nicht erwartet.</translation>
    </message>
    <message>
        <source>File transmission: CRC error</source>
        <translation>Dateiübertragung: CRC-Fehler</translation>
    </message>
    <message>
        <source>Error: Internal error!</source>
        <translation>Fehler: Interner Fehler!</translation>
    </message>
    <message>
        <source>Error: Internal can not start!</source>
        <translation>Fehler: Interner Start nicht möglich!</translation>
    </message>
    <message>
        <source>%1Sync object failed</source>
        <translation>%1Synchronisationsobjekt fehlgeschlagen</translation>
    </message>
    <message>
        <source>yyyy-MM-dd hh:mm:ss</source>
        <translation>yyyy-MM-dd hh:mm:ss</translation>
    </message>
    <message>
        <source>Internal network class error</source>
        <translation>Interner Fehler der Netzwerkklasse</translation>
    </message>
    <message>
        <source>TCP-Server error: &lt;%1&gt;</source>
        <translation>TCP-Server-Fehler: &lt;%1&gt;</translation>
    </message>
    <message>
        <source>%1The Temporary job is running.</source>
        <translation>%1Der temporäre Job läuft.</translation>
    </message>
    <message>
        <source>The defined job on SDR is sleeping, </source>
        <translation>Der festgelegte Job auf dem SDR ruht, </translation>
    </message>
    <message>
        <source>%1 jobs on SDR are sleeping.</source>
        <translation>%1 Jobs auf dem SDR ruhen.</translation>
    </message>
    <message>
        <source>%1Jobs: Run: %2</source>
        <translation>%1Jobs: Laufend: %2</translation>
    </message>
    <message>
        <source>%1Jobs: Run: -</source>
        <translation>%1Jobs: Laufend: -</translation>
    </message>
    <message>
        <source>; No SDR:</source>
        <translation>; Kein SDR:</translation>
    </message>
    <message>
        <source>; Failed:</source>
        <translation>; Fehlgeschlagen:</translation>
    </message>
    <message>
        <source>%1The defined job is running.</source>
        <translation>%1Der festgelegte Job läuft.</translation>
    </message>
    <message>
        <source>%1All %2 jobs are running.</source>
        <translation>%1Alle %2 Jobs laufen.</translation>
    </message>
    <message>
        <source>%1No job is defined</source>
        <translation>%1Kein Job festgelegt</translation>
    </message>
    <message>
        <source>(Status: Missing SDR:</source>
        <translation>(Status: SDR fehlt:</translation>
    </message>
    <message>
        <source>(Status: Without job:</source>
        <translation>(Status: Ohne Job:</translation>
    </message>
    <message>
        <source>%1Error: No SDR driver found!</source>
        <translation>%1Fehler: Kein SDR-Treiber gefunden!</translation>
    </message>
    <message>
        <source>%1Error: Driver &apos;%2&apos;, can not loaded!</source>
        <translation>%1Fehler: Treiber &apos;%2&apos; kann nicht geladen werden!</translation>
    </message>
    <message>
        <source>%1Error: Driver &apos;%2&apos;, not the expected functions present!</source>
        <translation>%1Fehler: Treiber &apos;%2&apos; bietet nicht die erwarteten Funktionen!</translation>
    </message>
    <message>
        <source>%1Error: Driver &apos;%2&apos;, is not compatible (%3)!</source>
        <translation>%1Fehler: Treiber &apos;%2&apos; ist nicht kompatibel (%3)!</translation>
    </message>
    <message>
        <source>%1Error: Driver &apos;%2&apos;, is not loaded!</source>
        <translation>%1Fehler: Treiber &apos;%2&apos; ist nicht geladen!</translation>
    </message>
    <message>
        <source>%1Error: Driver &apos;%2&apos;, %3!</source>
        <translation>%1Fehler: Treiber &apos;%2&apos;, %3!</translation>
    </message>
    <message>
        <source>%1Error: Driver &apos;%2&apos; (%3), Can not add device (%4)!</source>
        <translation>%1Fehler: Treiber &apos;%2&apos; (%3), Gerät kann nicht hinzugefügt werden (%4)!</translation>
    </message>
    <message>
        <source>%1Error: Driver &apos;%2&apos; takes no more receivers (each of those added before holds one of its device threads): %3 is not used!</source>
        <translation>%1Fehler: Treiber &apos;%2&apos; nimmt keine weiteren Empfänger an (jeder zuvor hinzugefügte belegt einen seiner Geräte-Threads): %3 wird nicht benutzt!</translation>
    </message>
    <message>
        <source>%1Error: &apos;%2:%3&apos;: Job &apos;%4&apos; names SDR %5, but this receiver is SDR %6!</source>
        <translation>%1Fehler: &apos;%2:%3&apos;: Job &apos;%4&apos; nennt SDR %5, dieser Empfänger ist aber SDR %6!</translation>
    </message>
    <message>
        <source>%1Error: &apos;%2:%3&apos;: Can not create SDR driver record configuration &apos;%4&apos;!</source>
        <translation>%1Fehler: &apos;%2:%3&apos;: Aufzeichnungskonfiguration &apos;%4&apos; des SDR-Treibers kann nicht angelegt werden!</translation>
    </message>
    <message>
        <source>%1Error: Driver not loaded!</source>
        <translation>%1Fehler: Treiber nicht geladen!</translation>
    </message>
    <message>
        <source>%1Error: Unsupported job type: %2!</source>
        <translation>%1Fehler: Nicht unterstützter Jobtyp: %2!</translation>
    </message>
    <message>
        <source>%1Error: &apos;%2:%3&apos;: Can not start record &apos;%4&apos; (Return: %5)!</source>
        <translation>%1Fehler: &apos;%2:%3&apos;: Aufzeichnung &apos;%4&apos; kann nicht gestartet werden (Rückgabe: %5)!</translation>
    </message>
    <message>
        <source>%1Error: &apos;%2:%3&apos;: Permanently disabled job: Can not start &apos;%4&apos; (Return: %5)!</source>
        <translation>%1Fehler: &apos;%2:%3&apos;: Job dauerhaft deaktiviert: &apos;%4&apos; kann nicht gestartet werden (Rückgabe: %5)!</translation>
    </message>
    <message>
        <source>%1Error: &apos;%2:%3&apos;: Can not stop record &apos;%4&apos; (Return: %5)!</source>
        <translation>%1Fehler: &apos;%2:%3&apos;: Aufzeichnung &apos;%4&apos; kann nicht gestoppt werden (Rückgabe: %5)!</translation>
    </message>
    <message>
        <source>%1Info: Missing device configuration file:
&apos;%2&apos;.
Please start Ondavis.exe, connect and select a SDR, use above button &apos;New Job&apos; and store with &apos;Save&apos; button at right top.</source>
        <translation>%1Info: Gerätekonfigurationsdatei fehlt:
&apos;%2&apos;.
Bitte Ondavis.exe starten, verbinden, einen SDR wählen, oben die Schaltfläche &apos;Neuer Job&apos; verwenden und rechts oben mit &apos;Job speichern&apos; speichern.</translation>
    </message>
    <message>
        <source>%1Warning: Can not open device configuration file:
&apos;%2&apos;:
Reason: &apos;%3&apos;,
Restarting and generating default configuration.</source>
        <translation>%1Warnung: Gerätekonfigurationsdatei kann nicht geöffnet werden:
&apos;%2&apos;:
Grund: &apos;%3&apos;,
Neustart mit Erzeugung der Standardkonfiguration.</translation>
    </message>
    <message>
        <source>%1Error: Device configuration file is a basic generation file!</source>
        <translation>%1Fehler: Gerätekonfigurationsdatei ist eine Grundkonfigurationsdatei!</translation>
    </message>
    <message>
        <source>%1Warning: Unexpected data (%2) in device configuration file</source>
        <translation>%1Warnung: Unerwartete Daten (%2) in der Gerätekonfigurationsdatei</translation>
    </message>
    <message>
        <source>%1Error: Can not read device configuration file (%2)!</source>
        <translation>%1Fehler: Gerätekonfigurationsdatei kann nicht gelesen werden (%2)!</translation>
    </message>
    <message>
        <source>%1Error: job &apos;%2&apos;: %3!</source>
        <translation>%1Fehler: Job &apos;%2&apos;: %3!</translation>
    </message>
    <message>
        <source>%1Error: job &apos;%2&apos;: Invalid period: &apos;%3&apos;!</source>
        <translation>%1Fehler: Job &apos;%2&apos;: Ungültiger Zeitraum: &apos;%3&apos;!</translation>
    </message>
    <message>
        <source>%1Error: job &apos;%2&apos;: Old unsupported Trigger: &apos;%3&apos;!</source>
        <translation>%1Fehler: Job &apos;%2&apos;: Veralteter, nicht unterstützter Auslöser: &apos;%3&apos;!</translation>
    </message>
    <message>
        <source>%1Error: job &apos;%2&apos;: Unknown Trigger: &apos;%3&apos;!</source>
        <translation>%1Fehler: Job &apos;%2&apos;: Unbekannter Auslöser: &apos;%3&apos;!</translation>
    </message>
    <message>
        <source>%1Error: &apos;%2:%3&apos;: Can not start record, mismatch in record information!</source>
        <translation>%1Fehler: &apos;%2:%3&apos;: Aufzeichnung kann nicht gestartet werden, Aufzeichnungsangaben passen nicht!</translation>
    </message>
    <message>
        <source>%1Error: &apos;%2:%3&apos;: Can not start record, SDR not found or present!</source>
        <translation>%1Fehler: &apos;%2:%3&apos;: Aufzeichnung kann nicht gestartet werden, SDR nicht gefunden oder nicht vorhanden!</translation>
    </message>
    <message>
        <source>Error: File transmission: Unsupported file type %1.</source>
        <translation>Fehler: Dateiübertragung: Nicht unterstützter Dateityp %1.</translation>
    </message>
    <message>
        <source>%1File transmission: Can not save &apos;%2&apos;</source>
        <translation>%1Dateiübertragung: &apos;%2&apos; kann nicht gespeichert werden</translation>
    </message>
    <message>
        <source>%1Warning: %2 driver results and %3 driver events were dropped, the recorder can not keep up!</source>
        <translation type="vanished">%1Warnung: %2 Treiberergebnisse und %3 Treiberereignisse wurden verworfen, der Rekorder kommt nicht nach!</translation>
    </message>
    <message>
        <source>%1Error: Misformatted file (%2)! (Cfg:%3)</source>
        <translation>%1Fehler: Falsch formatierte Datei (%2)! (Cfg:%3)</translation>
    </message>
    <message>
        <source>%1%2</source>
        <translation>%1%2</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>Nicht gefunden</translation>
    </message>
    <message>
        <source>%1Error: Device configuration file belongs to another location (%2); this recorder is location &apos;%3&apos; (%4)! Connect a viewer to this recorder and save its jobs again.</source>
        <translation type="vanished">%1Fehler: Die Gerätekonfigurationsdatei gehört zu einem anderen Standort (%2); dieser Rekorder ist Standort &apos;%3&apos; (%4)! Verbinden Sie einen Viewer mit diesem Rekorder und speichern Sie seine Jobs erneut.</translation>
    </message>
    <message>
        <source>can not replace the file</source>
        <translation>die Datei kann nicht ersetzt werden</translation>
    </message>
    <message>
        <source>Device configuration of location %1 taken over as location &apos;%2&apos; (%3); the previous file is kept as &apos;%4&apos;.</source>
        <translation>Gerätekonfiguration des Standorts %1 als Standort &apos;%2&apos; (%3) übernommen; die bisherige Datei bleibt als &apos;%4&apos; erhalten.</translation>
    </message>
    <message>
        <source>Device configuration of location %1 taken over as location &apos;%2&apos; (%3), but the file could not be rewritten: %4</source>
        <translation>Gerätekonfiguration des Standorts %1 als Standort &apos;%2&apos; (%3) übernommen, aber die Datei konnte nicht neu geschrieben werden: %4</translation>
    </message>
    <message>
        <source>%1Error: Uploaded location settings refused, the recorder keeps its own: %2</source>
        <translation>%1Fehler: Hochgeladene Standorteinstellungen abgelehnt, der Rekorder behält seine eigenen: %2</translation>
    </message>
    <message>
        <source>%1Error: Uploaded device configuration refused, the recorder keeps its own: %2</source>
        <translation>%1Fehler: Hochgeladene Gerätekonfiguration abgelehnt, der Rekorder behält seine eigene: %2</translation>
    </message>
    <message>
        <source>%1Results late or dropped since the start: %2</source>
        <translation>%1Verspätete oder verworfene Ergebnisse seit dem Start: %2</translation>
    </message>
    <message>
        <source>%1Warning: %2 results were late or dropped; the longest gap was %3 ms where the job &apos;%4&apos; plans a result every %5 ms!</source>
        <translation type="vanished">%1Warnung: %2 Ergebnisse kamen verspätet oder wurden verworfen; die längste Lücke war %3 ms, wo der Job &apos;%4&apos; alle %5 ms ein Ergebnis plant!</translation>
    </message>
    <message>
        <source>Error: Double event assignment (%1)!</source>
        <translation>Fehler: Doppelte Ereigniszuordnung (%1)!</translation>
    </message>
    <message>
        <source>Error: Event assign to unknown Event configuration (%1)!</source>
        <translation>Fehler: Ereigniszuordnung zu unbekannter Ereigniskonfiguration (%1)!</translation>
    </message>
    <message>
        <source>Error: Event assign to unknown SDR (%1)!</source>
        <translation>Fehler: Ereigniszuordnung zu unbekanntem SDR (%1)!</translation>
    </message>
    <message>
        <source>Error: Event assign to unknown assigned job assignment (%1)!</source>
        <translation>Fehler: Ereigniszuordnung zu unbekannter Jobzuordnung (%1)!</translation>
    </message>
    <message>
        <source>Error: Event assignment without a trigger window (%1)!</source>
        <translation>Fehler: Ereigniszuordnung ohne Auslösefenster (%1)!</translation>
    </message>
    <message>
        <source>Error: Event assignment without a trigger period (%1)!</source>
        <translation>Fehler: Ereigniszuordnung ohne Auslösezeitraum (%1)!</translation>
    </message>
    <message>
        <source>Error: Event does not assign SDR (%1)!</source>
        <translation>Fehler: Ereignis ordnet keinen SDR zu (%1)!</translation>
    </message>
    <message>
        <source>Error: Event does not assign assign record (%1)!</source>
        <translation>Fehler: Ereignis ordnet keine Aufzeichnung zu (%1)!</translation>
    </message>
    <message>
        <source>; No results:</source>
        <translation>; Keine Ergebnisse:</translation>
    </message>
    <message>
        <source>%1Error: No usable location settings (Cfg:%2): the device configuration is not loaded, no job runs and no viewer is served.</source>
        <translation>%1Fehler: Keine verwendbaren Standorteinstellungen (Cfg:%2): Die Gerätekonfiguration wird nicht geladen, kein Job läuft und kein Viewer wird bedient.</translation>
    </message>
    <message>
        <source>Line %1 can not be read: &apos;%2&apos;</source>
        <translation>Zeile %1 kann nicht gelesen werden: &apos;%2&apos;</translation>
    </message>
    <message>
        <source>%1%2 No viewer is served. (Cfg:%3)</source>
        <translation>%1%2 Kein Viewer wird bedient. (Cfg:%3)</translation>
    </message>
    <message>
        <source>%1%2 The viewer stays served on &apos;%3&apos;. (Cfg:%4)</source>
        <translation>%1%2 Der Viewer wird weiter auf &apos;%3&apos; bedient. (Cfg:%4)</translation>
    </message>
    <message>
        <source>%1Error: &apos;%2:%3&apos;: Job &apos;%4&apos; can not run: %5!</source>
        <translation>%1Fehler: &apos;%2:%3&apos;: Job &apos;%4&apos; kann nicht laufen: %5!</translation>
    </message>
    <message>
        <source>%1Warning: Device configuration file is damaged (%2)</source>
        <translation>%1Warnung: Gerätekonfigurationsdatei ist beschädigt (%2)</translation>
    </message>
    <message>
        <source>%1Warning: receiver %2 was overloaded: %3 results of job &apos;%4&apos; were measured with its input beyond its range, their levels are not valid!</source>
        <translation type="vanished">%1Warnung: Empfänger %2 war übersteuert: %3 Ergebnisse des Jobs &apos;%4&apos; wurden gemessen, während sein Eingang über seinem Bereich lag; ihre Pegel sind nicht gültig!</translation>
    </message>
    <message>
        <source>%1Warning: job &apos;%2&apos; delivered a result with %3 of %4 bins not measured; it was neither stored nor sent!</source>
        <translation>%1Warnung: Job &apos;%2&apos; lieferte ein Ergebnis mit %3 von %4 nicht gemessenen Bins; es wurde weder gespeichert noch gesendet!</translation>
    </message>
    <message>
        <source>%1 (for %2)</source>
        <translation>%1 (auf %2)</translation>
    </message>
    <message>
        <source>; Waiting:</source>
        <translation>; Wartet:</translation>
    </message>
    <message>
        <source>%1Warning: The system clock was set forward by %2 s. Waits and the age of files go on by the time that really passed; measurements carry the new time.</source>
        <translation>%1Warnung: Die Systemuhr wurde um %2 s vorgestellt. Wartezeiten und das Alter der Dateien laufen nach der wirklich vergangenen Zeit weiter; Messungen tragen die neue Zeit.</translation>
    </message>
    <message>
        <source>%1Warning: The system clock was set back by %2 s. Waits and the age of files go on by the time that really passed; measurements carry the new time.</source>
        <translation>%1Warnung: Die Systemuhr wurde um %2 s zurückgestellt. Wartezeiten und das Alter der Dateien laufen nach der wirklich vergangenen Zeit weiter; Messungen tragen die neue Zeit.</translation>
    </message>
    <message>
        <source>%1Error: A job of the device configuration file can never measure and does not run: %2!</source>
        <translation>%1Fehler: Ein Job der Gerätekonfigurationsdatei kann nie messen und läuft nicht: %2!</translation>
    </message>
    <message>
        <source>%1 The clean-up deletes no file for disk space while it can not reach it. (Cfg:%2)</source>
        <translation>%1 Die Bereinigung löscht für Speicherplatz keine Datei, solange sie ihn nicht erreichen kann. (Cfg:%2)</translation>
    </message>
    <message>
        <source>%1Warning: the recorder can not keep up! Driver results dropped: %2, driver events dropped: %3</source>
        <translation>%1Warnung: Der Rekorder kommt nicht nach! Verworfene Treiberergebnisse: %2, verworfene Treiberereignisse: %3</translation>
    </message>
    <message numerus="yes">
        <source>%1Warning: receiver %2 was overloaded: results of job &apos;%3&apos; measured with its input beyond its range (%n), their levels are not valid!</source>
        <translation>
            <numerusform>%1Warnung: Empfänger %2 war übersteuert: %n Ergebnis des Jobs &apos;%3&apos; wurde gemessen, während sein Eingang über seinem Bereich lag; sein Pegel ist nicht gültig!</numerusform>
            <numerusform>%1Warnung: Empfänger %2 war übersteuert: %n Ergebnisse des Jobs &apos;%3&apos; wurden gemessen, während sein Eingang über seinem Bereich lag; ihre Pegel sind nicht gültig!</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1Warning: results late or dropped (%n); the longest gap was %2 ms where the job &apos;%3&apos; plans a result every %4 ms!</source>
        <translation>
            <numerusform>%1Warnung: %n Ergebnis kam verspätet oder wurde verworfen; die längste Lücke war %2 ms, wo der Job &apos;%3&apos; alle %4 ms ein Ergebnis plant!</numerusform>
            <numerusform>%1Warnung: %n Ergebnisse kamen verspätet oder wurden verworfen; die längste Lücke war %2 ms, wo der Job &apos;%3&apos; alle %4 ms ein Ergebnis plant!</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CSQLadd</name>
    <message>
        <source>Can not add data to SQL-DB:</source>
        <translation>Daten können nicht zur SQL-DB hinzugefügt werden:</translation>
    </message>
    <message>
        <source>%1 Can not create record-cfg for SQL-DB!</source>
        <translation>%1 Aufzeichnungskonfiguration für die SQL-DB kann nicht angelegt werden!</translation>
    </message>
    <message>
        <source>%1 Can not create event-cfg for SQL-DB!</source>
        <translation>%1 Ereigniskonfiguration für die SQL-DB kann nicht angelegt werden!</translation>
    </message>
    <message>
        <source>%1 Can not add measurement data for SQL-DB!</source>
        <translation>%1 Messdaten können nicht zur SQL-DB hinzugefügt werden!</translation>
    </message>
    <message>
        <source>%1 Can not add assign record data for SQL-DB!</source>
        <translation>%1 Aufzeichnungszuordnung kann nicht zur SQL-DB hinzugefügt werden!</translation>
    </message>
    <message>
        <source>%1 Can not add assign event data for SQL-DB!</source>
        <translation>%1 Ereigniszuordnung kann nicht zur SQL-DB hinzugefügt werden!</translation>
    </message>
    <message>
        <source>%1 Unsupported data type!</source>
        <translation>%1 Nicht unterstützter Datentyp!</translation>
    </message>
    <message>
        <source>%1 Unsupported version of header-data!</source>
        <translation>%1 Nicht unterstützte Version der Kopfdaten!</translation>
    </message>
    <message>
        <source>%1 File already stored!</source>
        <translation>%1 Datei bereits gespeichert!</translation>
    </message>
    <message>
        <source>%1 No free file number!</source>
        <translation>%1 Keine freie Dateinummer!</translation>
    </message>
    <message>
        <source>%1 Unsupported version of record-cfg!</source>
        <translation>%1 Nicht unterstützte Version der Aufzeichnungskonfiguration!</translation>
    </message>
    <message>
        <source>%1 Unsupported version of event-cfg!</source>
        <translation>%1 Nicht unterstützte Version der Ereigniskonfiguration!</translation>
    </message>
    <message>
        <source>%1 Unsupported version of sdr-info!</source>
        <translation>%1 Nicht unterstützte Version der SDR-Info!</translation>
    </message>
    <message>
        <source>%1 Unsupported version of assign record!</source>
        <translation>%1 Nicht unterstützte Version der Aufzeichnungszuordnung!</translation>
    </message>
    <message>
        <source>%1 Unsupported version of assign event!</source>
        <translation>%1 Nicht unterstützte Version der Ereigniszuordnung!</translation>
    </message>
    <message>
        <source>%1 (AddRow) Error in statement!</source>
        <translation>%1 (AddRow) Fehler in der Anweisung!</translation>
    </message>
    <message>
        <source>%1 (AddRow) %2</source>
        <translation>%1 (AddRow) %2</translation>
    </message>
    <message>
        <source>%1 (ChangeValue) Error in statement!</source>
        <translation>%1 (ChangeValue) Fehler in der Anweisung!</translation>
    </message>
    <message>
        <source>%1 (ChangeValue) %2</source>
        <translation>%1 (ChangeValue) %2</translation>
    </message>
    <message>
        <source>%1 Unsupported version of measurement data!</source>
        <translation>%1 Nicht unterstützte Version der Messdaten!</translation>
    </message>
    <message>
        <source>%1 Record-Cfg %2 is unknown!</source>
        <translation>%1 Aufzeichnungskonfiguration %2 ist unbekannt!</translation>
    </message>
    <message>
        <source>%1 SDR %2 is unknown!</source>
        <translation>%1 SDR %2 ist unbekannt!</translation>
    </message>
    <message>
        <source>%1 File-data is unknown!</source>
        <translation>%1 Dateidaten sind unbekannt!</translation>
    </message>
    <message>
        <source>%1 Location is unknown!</source>
        <translation>%1 Standort ist unbekannt!</translation>
    </message>
    <message>
        <source>%1 Device is unknown!</source>
        <translation>%1 Gerät ist unbekannt!</translation>
    </message>
    <message>
        <source>%1 Unsupported version of event data!</source>
        <translation>%1 Nicht unterstützte Version der Ereignisdaten!</translation>
    </message>
    <message>
        <source>%1 (DeleteRows) %2</source>
        <translation>%1 (DeleteRows) %2</translation>
    </message>
    <message>
        <source>%1 No free number for another version of %2!</source>
        <translation>%1 Keine freie Nummer für eine weitere Version von %2!</translation>
    </message>
    <message>
        <source>%1 (GetList) %2</source>
        <translation>%1 (GetList) %2</translation>
    </message>
</context>
<context>
    <name>CSQLcreate</name>
    <message>
        <source>Can not create SQL-DB:</source>
        <translation>SQL-DB kann nicht angelegt werden:</translation>
    </message>
    <message>
        <source>Can not drop SQL-DB:</source>
        <translation>SQL-DB kann nicht verworfen werden:</translation>
    </message>
    <message>
        <source>%1: No valid database!</source>
        <translation>%1: Keine gültige Datenbank!</translation>
    </message>
    <message>
        <source>%1: Database is not open!</source>
        <translation>%1: Datenbank ist nicht geöffnet!</translation>
    </message>
    <message>
        <source>%1 Error in statement!</source>
        <translation>%1 Fehler in der Anweisung!</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
</context>
<context>
    <name>CSQLget</name>
    <message>
        <source>%1 (GetList) %2</source>
        <translation>%1 (GetList) %2</translation>
    </message>
    <message>
        <source>Can not get data from SQL-DB:</source>
        <translation>Daten können nicht aus der SQL-DB gelesen werden:</translation>
    </message>
    <message>
        <source>Error in statement!</source>
        <translation>Fehler in der Anweisung!</translation>
    </message>
    <message>
        <source>No SQL-DB open!</source>
        <translation>Keine SQL-DB geöffnet!</translation>
    </message>
    <message>
        <source>%1 (GetData_Time_MinMax_Location) %2</source>
        <translation>%1 (GetData_Time_MinMax_Location) %2</translation>
    </message>
    <message>
        <source>%1 (GetData_Time_MinMax_LocationRecord) %2</source>
        <translation>%1 (GetData_Time_MinMax_LocationRecord) %2</translation>
    </message>
    <message>
        <source>%1 (Time_MinMax_File) %2</source>
        <translation>%1 (Time_MinMax_File) %2</translation>
    </message>
    <message>
        <source>%1 (Next_Time) %2</source>
        <translation>%1 (Next_Time) %2</translation>
    </message>
    <message>
        <source>%1 (Previous_Time) %2</source>
        <translation>%1 (Previous_Time) %2</translation>
    </message>
    <message>
        <source>%1 (GetTimeTree) Unknown level %2!</source>
        <translation>%1 (GetTimeTree) Unbekannte Ebene %2!</translation>
    </message>
    <message>
        <source>%1 (IsUniqueHistgramTime() %2</source>
        <translation>%1 (IsUniqueHistgramTime() %2</translation>
    </message>
    <message>
        <source>%1 (UniqueAndInRange) %2</source>
        <translation>%1 (UniqueAndInRange) %2</translation>
    </message>
</context>
<context>
    <name>CSQLregenerate</name>
    <message>
        <source>Regenerate SQL-DB: Can not open!</source>
        <translation>SQL-DB neu erzeugen: Öffnen nicht möglich!</translation>
    </message>
    <message>
        <source>Location %1: %2
</source>
        <translation>Standort %1: %2
</translation>
    </message>
    <message>
        <source>Regenerate SQL-DB: %1
</source>
        <translation>SQL-DB neu erzeugen: %1
</translation>
    </message>
    <message>
        <source>%1 (location %2)</source>
        <translation>%1 (Standort %2)</translation>
    </message>
    <message>
        <source>%1: %2
</source>
        <translation>%1: %2
</translation>
    </message>
    <message>
        <source>record %1 (location %2)</source>
        <translation>Job %1 (Standort %2)</translation>
    </message>
    <message>
        <source>Update record time: %1
</source>
        <translation>Aufzeichnungszeit aktualisieren: %1
</translation>
    </message>
    <message>
        <source>Regenerated %1 locations, %2 records and %3 files.</source>
        <translation type="vanished">%1 Standorte, %2 Jobs und %3 Dateien neu aufgebaut.</translation>
    </message>
    <message>
        <source>No measurements stored for: %1.</source>
        <translation>Keine Messungen gespeichert für: %1.</translation>
    </message>
    <message>
        <source>Regenerated %1, %2 and %3.</source>
        <translation>%1, %2 und %3 neu aufgebaut.</translation>
    </message>
    <message numerus="yes">
        <source>locations: %n</source>
        <translation>
            <numerusform>%n Standort</numerusform>
            <numerusform>%n Standorte</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>records: %n</source>
        <translation>
            <numerusform>%n Job</numerusform>
            <numerusform>%n Jobs</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>files: %n</source>
        <translation>
            <numerusform>%n Datei</numerusform>
            <numerusform>%n Dateien</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CSQLsession</name>
    <message>
        <source>Can not create SQL-DB:</source>
        <translation>SQL-DB kann nicht angelegt werden:</translation>
    </message>
    <message>
        <source>Can not open SQL-DB:</source>
        <translation>SQL-DB kann nicht geöffnet werden:</translation>
    </message>
    <message>
        <source>%1 SQLite not supported!</source>
        <translation>%1 SQLite wird nicht unterstützt!</translation>
    </message>
    <message>
        <source>%1 Error while init SQL-Lite driver!</source>
        <translation>%1 Fehler beim Initialisieren des SQLite-Treibers!</translation>
    </message>
    <message>
        <source>%1 No support for BLOB datatype!</source>
        <translation>%1 Keine Unterstützung für den Datentyp BLOB!</translation>
    </message>
    <message>
        <source>%1 No support for transactions!</source>
        <translation>%1 Keine Unterstützung für Transaktionen!</translation>
    </message>
    <message>
        <source>%1 Can not open: %2!</source>
        <translation>%1 Öffnen nicht möglich: %2!</translation>
    </message>
    <message>
        <source>File not found</source>
        <translation>Datei nicht gefunden</translation>
    </message>
    <message>
        <source>%1 %2 is not a measurement database (missing: %3)!</source>
        <translation>%1 %2 ist keine Messdatenbank (fehlt: %3)!</translation>
    </message>
    <message>
        <source>Can not add data to SQL-DB: No SQL-DB open!</source>
        <translation>Daten können nicht zur SQL-DB hinzugefügt werden: Keine SQL-DB geöffnet!</translation>
    </message>
    <message>
        <source>Can not add data to SQL-DB: %1</source>
        <translation>Daten können nicht zur SQL-DB hinzugefügt werden: %1</translation>
    </message>
    <message>
        <source>Older SQL-DB %1 not upgraded: no copy of it could be kept (%2). It is used as it is.</source>
        <translation>Ältere SQL-DB %1 nicht aktualisiert: keine Kopie möglich (%2). Sie wird unverändert verwendet.</translation>
    </message>
    <message>
        <source>Older SQL-DB %1 upgraded; its former state is kept in %2.</source>
        <translation>Ältere SQL-DB %1 aktualisiert; ihr früherer Stand ist in %2 aufbewahrt.</translation>
    </message>
    <message>
        <source>Older SQL-DB %1 not upgraded (%2). It is used as it is; a copy is kept in %3.</source>
        <translation>Ältere SQL-DB %1 nicht aktualisiert (%2). Sie wird unverändert verwendet; eine Kopie ist in %3 aufbewahrt.</translation>
    </message>
    <message>
        <source>no free name beside the file</source>
        <translation>kein freier Name neben der Datei</translation>
    </message>
</context>
<context>
    <name>CSummaryAccumulator</name>
    <message>
        <source>minimum, maximum and average hold</source>
        <translation>Minimum-, Maximum- und Mittelwert-Halten</translation>
    </message>
    <message>
        <source>level over time (maximum, average, minimum)</source>
        <translation>Pegel über der Zeit (Maximum, Mittel, Minimum)</translation>
    </message>
    <message>
        <source>level density</source>
        <translation>Pegeldichte</translation>
    </message>
    <message>
        <source>Job %1</source>
        <translation>Job %1</translation>
    </message>
    <message>
        <source>%1: %2, %3 - %4 UTC, %5 - %6 MHz, %7 measurements</source>
        <translation type="vanished">%1: %2, %3 - %4 UTC, %5 - %6 MHz, %7 Messungen</translation>
    </message>
    <message numerus="yes">
        <source>%1: %2, %3 - %4 UTC, %5 - %6 MHz, measurements: %n</source>
        <translation>
            <numerusform>%1: %2, %3 - %4 UTC, %5 - %6 MHz, %n Messung</numerusform>
            <numerusform>%1: %2, %3 - %4 UTC, %5 - %6 MHz, %n Messungen</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CSummaryThread</name>
    <message>
        <source>Can not read the database: %1</source>
        <translation>Die Datenbank kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>Summary cancelled.</source>
        <translation>Zusammenfassung abgebrochen.</translation>
    </message>
    <message>
        <source>Not enough memory for a summary of this range: choose a shorter time or a narrower frequency range.</source>
        <translation>Nicht genug Speicher für eine Zusammenfassung dieses Bereichs: bitte einen kürzeren Zeitraum oder einen schmaleren Frequenzbereich wählen.</translation>
    </message>
</context>
<context>
    <name>CVirtualMonitorFileFormat</name>
    <message>
        <source>GHz</source>
        <translation>GHz</translation>
    </message>
    <message>
        <source>MHz</source>
        <translation>MHz</translation>
    </message>
    <message>
        <source>kHz</source>
        <translation>kHz</translation>
    </message>
    <message>
        <source>Hz</source>
        <translation>Hz</translation>
    </message>
    <message>
        <source>+0 kHz</source>
        <translation>+0 kHz</translation>
    </message>
    <message>
        <source>+6.25 kHz</source>
        <translation>+6,25 kHz</translation>
    </message>
    <message>
        <source>+12.5 kHz</source>
        <translation>+12,5 kHz</translation>
    </message>
    <message>
        <source>-6.25 kHz</source>
        <translation>-6,25 kHz</translation>
    </message>
    <message>
        <source>+%1 kHz</source>
        <translation>+%1 kHz</translation>
    </message>
    <message>
        <source>%1 kHz</source>
        <translation>%1 kHz</translation>
    </message>
    <message>
        <source> %1, Bandwdith: %2</source>
        <translation> %1, Bandbreite: %2</translation>
    </message>
    <message>
        <source> %1, Bandwdith: %2, Resolution: %3Hz</source>
        <translation> %1, Bandbreite: %2, Auflösung: %3Hz</translation>
    </message>
    <message>
        <source>Unknown: </source>
        <translation>Unbekannt: </translation>
    </message>
    <message>
        <source>Spectrum (avg)</source>
        <translation>Spektrum (Mittel)</translation>
    </message>
    <message>
        <source>Spectrum (min)</source>
        <translation>Spektrum (Min)</translation>
    </message>
    <message>
        <source>Spectrum (max)</source>
        <translation>Spektrum (Max)</translation>
    </message>
    <message>
        <source>Spectrum (HDR)</source>
        <translation>Spektrum (HDR)</translation>
    </message>
    <message>
        <source>Spectrum &amp; Find</source>
        <translation>Spektrum &amp; Suche</translation>
    </message>
    <message>
        <source>Carrier</source>
        <translation>Träger</translation>
    </message>
    <message>
        <source>TETRA</source>
        <translation>TETRA</translation>
    </message>
    <message>
        <source>DMR</source>
        <translation>DMR</translation>
    </message>
    <message>
        <source> : %1</source>
        <translation> : %1</translation>
    </message>
    <message>
        <source>%1MHz</source>
        <translation>%1MHz</translation>
    </message>
    <message>
        <source> CH: %1</source>
        <translation> KA: %1</translation>
    </message>
    <message>
        <source>: %1</source>
        <translation>: %1</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Spectrum</source>
        <translation>Spektrum</translation>
    </message>
    <message>
        <source>Scan carrier</source>
        <translation>Trägersuchlauf</translation>
    </message>
    <message>
        <source>Generic carrier</source>
        <translation>Allgemeiner Träger</translation>
    </message>
</context>
<context>
    <name>CWidgetConstellation</name>
    <message>
        <source>I</source>
        <translation>I</translation>
    </message>
    <message>
        <source>Q</source>
        <translation>Q</translation>
    </message>
</context>
<context>
    <name>CWidgetLocationTime</name>
    <message>
        <source>|&lt;</source>
        <translation>|&lt;</translation>
    </message>
    <message>
        <source>Find first</source>
        <translation>Erste suchen</translation>
    </message>
    <message>
        <source>&gt;|</source>
        <translation>&gt;|</translation>
    </message>
    <message>
        <source>Find last</source>
        <translation>Letzte suchen</translation>
    </message>
    <message>
        <source>^</source>
        <translation>^</translation>
    </message>
    <message>
        <source>Collapse all</source>
        <translation>Alle zuklappen</translation>
    </message>
    <message>
        <source> Play</source>
        <translation> Abspielen</translation>
    </message>
    <message>
        <source>Start SQL replay</source>
        <translation>SQL-Wiedergabe starten</translation>
    </message>
    <message>
        <source>10 seconds</source>
        <translation>10 Sekunden</translation>
    </message>
    <message>
        <source>30 seconds</source>
        <translation>30 Sekunden</translation>
    </message>
    <message>
        <source>60 seconds</source>
        <translation>60 Sekunden</translation>
    </message>
    <message>
        <source> 5 minutes</source>
        <translation> 5 Minuten</translation>
    </message>
    <message>
        <source>10 minutes</source>
        <translation>10 Minuten</translation>
    </message>
    <message>
        <source>Repeat</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Repeat selected time.</source>
        <translation>Gewählte Zeit wiederholen.</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Überspringen</translation>
    </message>
    <message>
        <source>Skip selected time.</source>
        <translation>Gewählte Zeit überspringen.</translation>
    </message>
</context>
<context>
    <name>CWidgetSpectrum</name>
    <message>
        <source>Carrier</source>
        <translation>Träger</translation>
    </message>
    <message>
        <source>Carrier found</source>
        <translation>Träger gefunden</translation>
    </message>
    <message>
        <source>%1: %2 %3</source>
        <translation>%1: %2 %3</translation>
    </message>
    <message>
        <source>In range</source>
        <translation>Im Bereich</translation>
    </message>
    <message>
        <source>%s:Max RSSI peak</source>
        <translation>%s:Max. RSSI-Spitze</translation>
    </message>
    <message>
        <source>%s:Max bandwidth peak</source>
        <translation>%s:Max. Bandbreiten-Spitze</translation>
    </message>
    <message>
        <source>Level</source>
        <translation>Pegel</translation>
    </message>
    <message>
        <source>MCCH</source>
        <translation>MCCH</translation>
    </message>
    <message>
        <source>TCH</source>
        <translation>TCH</translation>
    </message>
    <message>
        <source>DMO</source>
        <translation>DMO</translation>
    </message>
    <message>
        <source>DMR</source>
        <translation>DMR</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>Current</source>
        <translation>Aktuell</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>Upper search tolreance</source>
        <translation>Obere Suchtoleranz</translation>
    </message>
    <message>
        <source>Lower search tolreance</source>
        <translation>Untere Suchtoleranz</translation>
    </message>
    <message>
        <source>dBm</source>
        <translation>dBm</translation>
    </message>
    <message>
        <source>dB</source>
        <translation>dB</translation>
    </message>
    <message>
        <source>Average</source>
        <translation>Mittelwert</translation>
    </message>
    <message>
        <source>%1
%2
Pwr %3%5
Pk %4%5</source>
        <comment>peak label: frequency, bandwidth, power, peak, unit</comment>
        <translation>%1
%2
Leist. %3%5
Spitze %4%5</translation>
    </message>
</context>
<context>
    <name>CWidgetViewMeasurement</name>
    <message>
        <source>No data selected...</source>
        <translation>Keine Daten gewählt...</translation>
    </message>
    <message>
        <source>Measure Information</source>
        <translation>Messinformationen</translation>
    </message>
    <message>
        <source>   (Date&amp;&amp;Time: %1</source>
        <translation>   (Datum&amp;&amp;Zeit: %1</translation>
    </message>
    <message>
        <source>, Duration: %1 ms</source>
        <translation>, Dauer: %1 ms</translation>
    </message>
    <message>
        <source>No valid data present...</source>
        <translation>Keine gültigen Daten vorhanden...</translation>
    </message>
    <message>
        <source>Min/Max hold: Time for gathering data</source>
        <translation>Min/Max-Halten: Zeitraum der Datenerfassung</translation>
    </message>
    <message>
        <source>Specify the time from when the values are to be used:</source>
        <translation>Zeitraum angeben, ab dem die Werte verwendet werden:</translation>
    </message>
    <message>
        <source>Average spectrum: Time for averaging</source>
        <translation>Gemitteltes Spektrum: Zeitraum der Mittelung</translation>
    </message>
    <message>
        <source>Set the time for how long the values are to be averaged:</source>
        <translation>Zeitraum festlegen, über den die Werte gemittelt werden:</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <source>Freeze</source>
        <translation>Einfrieren</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source> %1 [s]</source>
        <translation> %1 [s]</translation>
    </message>
    <message>
        <source>  %1 [s]</source>
        <translation type="vanished">  %1 [s]</translation>
    </message>
    <message>
        <source>%1 dB </source>
        <translation>%1 dB </translation>
    </message>
    <message>
        <source>&lt;u&gt;Mouse usage for viewing spectrum:&lt;/u&gt;&lt;br&gt;</source>
        <translation>&lt;u&gt;Mausbedienung in der Spektrumansicht:&lt;/u&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>1) Use the &lt;b&gt;right mouse button&lt;/b&gt; to open the pop-up menu.&lt;br&gt;</source>
        <translation>1) Mit der &lt;b&gt;rechten Maustaste&lt;/b&gt; öffnet sich das Kontextmenü.&lt;br&gt;</translation>
    </message>
    <message>
        <source>2) Hold down the &lt;b&gt;right mouse button&lt;/b&gt; and &lt;b&gt;move&lt;/b&gt; the mouse up/down to move the Y-axis.&lt;br&gt;</source>
        <translation>2) &lt;b&gt;Rechte Maustaste&lt;/b&gt; gedrückt halten und die Maus nach oben/unten &lt;b&gt;bewegen&lt;/b&gt;, um die Y-Achse zu verschieben.&lt;br&gt;</translation>
    </message>
    <message>
        <source>3) Use the &lt;b&gt;mouse wheel&lt;/b&gt; to zoom in/out on the Y-axis range.&lt;br&gt;</source>
        <translation>3) Mit dem &lt;b&gt;Mausrad&lt;/b&gt; den Bereich der Y-Achse vergrößern/verkleinern.&lt;br&gt;</translation>
    </message>
    <message>
        <source>4) Hold down the &lt;b&gt;left mouse button&lt;/b&gt; and &lt;b&gt;move&lt;/b&gt; the mouse to select an area in the X-axis direction. When the &lt;b&gt;RSS/Time&lt;/b&gt; tool is selected, the measurement is limited to the selected range.&lt;br&gt;</source>
        <translation>4) &lt;b&gt;Linke Maustaste&lt;/b&gt; gedrückt halten und die Maus &lt;b&gt;bewegen&lt;/b&gt;, um einen Bereich in X-Richtung zu wählen. Ist das Werkzeug &lt;b&gt;RSS/Zeit&lt;/b&gt; gewählt, wird die Messung auf den gewählten Bereich begrenzt.&lt;br&gt;</translation>
    </message>
    <message>
        <source>5) Hold down the &lt;b&gt;left mouse button&lt;/b&gt;, press the &lt;b&gt;Shift key&lt;/b&gt;, and &lt;b&gt;move&lt;/b&gt; the mouse to select an area in the Y-axis direction.&lt;br&gt;</source>
        <translation>5) &lt;b&gt;Linke Maustaste&lt;/b&gt; gedrückt halten, die &lt;b&gt;Umschalttaste&lt;/b&gt; drücken und die Maus &lt;b&gt;bewegen&lt;/b&gt;, um einen Bereich in Y-Richtung zu wählen.&lt;br&gt;</translation>
    </message>
    <message>
        <source>6) Press the &lt;b&gt;Alt key&lt;/b&gt; and &lt;b&gt;move&lt;/b&gt; the mouse to set a line marker in the direction of the X-axis. Save with &lt;i&gt;Ctrl+Enter&lt;/i&gt;, cycel color with &lt;i&gt;Ctl+Space&lt;/i&gt; and cancel with &lt;i&gt;Esc&lt;/i&gt; key.&lt;br&gt;</source>
        <translation>6) &lt;b&gt;Alt-Taste&lt;/b&gt; drücken und die Maus &lt;b&gt;bewegen&lt;/b&gt;, um eine Linienmarke in X-Richtung zu setzen. Speichern mit &lt;i&gt;Strg+Eingabe&lt;/i&gt;, Farbe wechseln mit &lt;i&gt;Strg+Leertaste&lt;/i&gt;, Abbrechen mit der &lt;i&gt;Esc&lt;/i&gt;-Taste.&lt;br&gt;</translation>
    </message>
    <message>
        <source>7) Press the &lt;b&gt;Ctrl key&lt;/b&gt; and &lt;b&gt;move&lt;/b&gt; the mouse to set a line marker in the direction of the Y-axis. Save with &lt;i&gt;Ctrl+Enter&lt;/i&gt;, cycel color with &lt;i&gt;Ctl+Space&lt;/i&gt; and cancel with &lt;i&gt;Esc&lt;/i&gt; key.&lt;br&gt;</source>
        <translation>7) &lt;b&gt;Strg-Taste&lt;/b&gt; drücken und die Maus &lt;b&gt;bewegen&lt;/b&gt;, um eine Linienmarke in Y-Richtung zu setzen. Speichern mit &lt;i&gt;Strg+Eingabe&lt;/i&gt;, Farbe wechseln mit &lt;i&gt;Strg+Leertaste&lt;/i&gt;, Abbrechen mit der &lt;i&gt;Esc&lt;/i&gt;-Taste.&lt;br&gt;</translation>
    </message>
    <message>
        <source>8) By &lt;b&gt;double-clicking&lt;/b&gt; on an RSSI peak, you can turn the bandwidth, peak, and channel power measurements on or off.</source>
        <translation>8) Mit einem &lt;b&gt;Doppelklick&lt;/b&gt; auf eine RSSI-Spitze schalten Sie die Messung von Bandbreite, Spitze und Kanalleistung ein oder aus.</translation>
    </message>
    <message>
        <source>Freeze/Resume</source>
        <translation>Einfrieren/Fortsetzen</translation>
    </message>
    <message>
        <source>Clear 60s cache</source>
        <translation>60-s-Zwischenspeicher leeren</translation>
    </message>
    <message>
        <source>&lt;</source>
        <translation>&lt;</translation>
    </message>
    <message>
        <source>Find previous</source>
        <translation>Vorherige suchen</translation>
    </message>
    <message>
        <source>&gt;</source>
        <translation>&gt;</translation>
    </message>
    <message>
        <source>Find next</source>
        <translation>Nächste suchen</translation>
    </message>
    <message>
        <source>Last</source>
        <translation>Letzte</translation>
    </message>
    <message>
        <source>10 seconds</source>
        <translation>10 Sekunden</translation>
    </message>
    <message>
        <source>Skip back 10 seconds.</source>
        <translation>10 Sekunden zurückspringen.</translation>
    </message>
    <message>
        <source>30 seconds</source>
        <translation>30 Sekunden</translation>
    </message>
    <message>
        <source>Skip back 30 seconds.</source>
        <translation>30 Sekunden zurückspringen.</translation>
    </message>
    <message>
        <source>60 seconds</source>
        <translation>60 Sekunden</translation>
    </message>
    <message>
        <source>Skip back 60 seconds.</source>
        <translation>60 Sekunden zurückspringen.</translation>
    </message>
    <message>
        <source> 5 minutes</source>
        <translation> 5 Minuten</translation>
    </message>
    <message>
        <source>Skip back  5 minutes.</source>
        <translation>5 Minuten zurückspringen.</translation>
    </message>
    <message>
        <source>10 minutes</source>
        <translation>10 Minuten</translation>
    </message>
    <message>
        <source>Skip back 10 minutes.</source>
        <translation>10 Minuten zurückspringen.</translation>
    </message>
    <message>
        <source>30 minutes</source>
        <translation>30 Minuten</translation>
    </message>
    <message>
        <source>Skip back 30 minutes.</source>
        <translation>30 Minuten zurückspringen.</translation>
    </message>
    <message>
        <source>First</source>
        <translation>Erste</translation>
    </message>
    <message>
        <source>Jump to the first measurement.</source>
        <translation>Zur ersten Messung springen.</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Skip forward 10 seconds.</source>
        <translation>10 Sekunden vorspringen.</translation>
    </message>
    <message>
        <source>Skip forward 30 seconds.</source>
        <translation>30 Sekunden vorspringen.</translation>
    </message>
    <message>
        <source>Skip forward 60 seconds.</source>
        <translation>60 Sekunden vorspringen.</translation>
    </message>
    <message>
        <source>Skip forward  5 minutes.</source>
        <translation>5 Minuten vorspringen.</translation>
    </message>
    <message>
        <source>Skip forward 10 minutes.</source>
        <translation>10 Minuten vorspringen.</translation>
    </message>
    <message>
        <source>Skip forward 30 minutes.</source>
        <translation>30 Minuten vorspringen.</translation>
    </message>
    <message>
        <source>Jump to the last measurement.</source>
        <translation>Zur letzten Messung springen.</translation>
    </message>
    <message>
        <source>Filled</source>
        <translation>Gefüllt</translation>
    </message>
    <message>
        <source>Lines</source>
        <translation>Linien</translation>
    </message>
    <message>
        <source>Spectrum View Type</source>
        <translation>Darstellung des Spektrums</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Waterfall</source>
        <translation>Wasserfall</translation>
    </message>
    <message>
        <source>RSSI/Time</source>
        <translation>RSSI/Zeit</translation>
    </message>
    <message>
        <source>Lower display selection</source>
        <translation>Auswahl der unteren Anzeige</translation>
    </message>
    <message>
        <source>Show Min/Max Hold</source>
        <translation>Min/Max-Halten anzeigen</translation>
    </message>
    <message>
        <source>Show Min/Max Hold over this time</source>
        <translation>Min/Max-Halten über diesen Zeitraum anzeigen</translation>
    </message>
    <message>
        <source>Show Average</source>
        <translation>Mittelwert anzeigen</translation>
    </message>
    <message>
        <source>Show average over this time</source>
        <translation>Mittelwert über diesen Zeitraum anzeigen</translation>
    </message>
    <message>
        <source>Find peaks</source>
        <translation>Spitzen suchen</translation>
    </message>
    <message>
        <source>Minimum SNR to mark as peak</source>
        <translation>Mindest-SNR zur Markierung als Spitze</translation>
    </message>
    <message>
        <source>Minimum Bandwidth to mark as peak</source>
        <translation>Mindestbandbreite zur Markierung als Spitze</translation>
    </message>
    <message>
        <source>?</source>
        <translation>?</translation>
    </message>
    <message>
        <source>Show help</source>
        <translation>Hilfe anzeigen</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Min/Max</source>
        <translation>Min/Max</translation>
    </message>
    <message>
        <source>Average</source>
        <translation>Mittelwert</translation>
    </message>
    <message>
        <source>Peak</source>
        <translation>Spitze</translation>
    </message>
    <message>
        <source>Peak Finder: SNR</source>
        <translation>Spitzenwertsuche: SNR</translation>
    </message>
    <message>
        <source>Set SNR in dB:</source>
        <translation>SNR in dB festlegen:</translation>
    </message>
    <message>
        <source>Peak Finder: Minimum Bandwidth</source>
        <translation>Spitzenwertsuche: Mindestbandbreite</translation>
    </message>
    <message>
        <source>Set minimum bandwidth:</source>
        <translation>Mindestbandbreite festlegen:</translation>
    </message>
    <message>
        <source>Freeze or resume the realtime view.</source>
        <translation>Friert die Echtzeitansicht ein oder setzt sie fort.</translation>
    </message>
    <message>
        <source>Ctrl+T</source>
        <translation>Ctrl+T</translation>
    </message>
    <message>
        <source>Clear cache</source>
        <translation>Zwischenspeicher leeren</translation>
    </message>
    <message>
        <source>Clears the 60-second cache of the real-time view.</source>
        <translation>Leert den 60-Sekunden-Zwischenspeicher der Echtzeitansicht.</translation>
    </message>
    <message>
        <source>Ctrl+D</source>
        <translation>Ctrl+D</translation>
    </message>
    <message>
        <source>Export to CSV file...</source>
        <translation>Export als CSV-Datei...</translation>
    </message>
    <message>
        <source>Export spectrum data to CSV file</source>
        <translation>Spektrumdaten in eine CSV-Datei exportieren</translation>
    </message>
    <message>
        <source>Search...</source>
        <translation>Suche...</translation>
    </message>
    <message>
        <source>Finds measurements, prepare events.</source>
        <translation>Sucht Messungen, bereitet Ereignisse auf.</translation>
    </message>
    <message>
        <source>Ctrl+F</source>
        <translation>Ctrl+F</translation>
    </message>
    <message>
        <source>Lower Display Selection</source>
        <translation>Auswahl der unteren Anzeige</translation>
    </message>
    <message>
        <source>Shows no additional view</source>
        <translation>Keine zusätzliche Ansicht</translation>
    </message>
    <message>
        <source>Does not show any additional view.</source>
        <translation>Zeigt keine zusätzliche Ansicht.</translation>
    </message>
    <message>
        <source>Ctrl+1</source>
        <translation>Ctrl+1</translation>
    </message>
    <message>
        <source>Shows WaterFall</source>
        <translation>Wasserfall anzeigen</translation>
    </message>
    <message>
        <source>Shows the waterfall diagram.</source>
        <translation>Zeigt das Wasserfalldiagramm.</translation>
    </message>
    <message>
        <source>Ctrl+2</source>
        <translation>Ctrl+2</translation>
    </message>
    <message>
        <source>Shows RSSI over Time</source>
        <translation>RSSI über der Zeit anzeigen</translation>
    </message>
    <message>
        <source>Shows RSSI over time.</source>
        <translation>Zeigt den RSSI über der Zeit.</translation>
    </message>
    <message>
        <source>Ctrl+3</source>
        <translation>Ctrl+3</translation>
    </message>
    <message>
        <source>Spectrum Peak Finder</source>
        <translation>Spitzenwertsuche im Spektrum</translation>
    </message>
    <message>
        <source>Peak Finder</source>
        <translation>Spitzenwertsuche</translation>
    </message>
    <message>
        <source>Enables/Disables peak finder.</source>
        <translation>Schaltet die Spitzenwertsuche ein/aus.</translation>
    </message>
    <message>
        <source>Ctrl+P</source>
        <translation>Ctrl+P</translation>
    </message>
    <message>
        <source>Peak Finder min SNR...</source>
        <translation>Mindest-SNR der Spitzenwertsuche...</translation>
    </message>
    <message>
        <source>Sets needed SNR for a peak finder.</source>
        <translation>Legt den nötigen SNR für die Spitzenwertsuche fest.</translation>
    </message>
    <message>
        <source>Peak Finder min Bandwidth...</source>
        <translation>Mindestbandbreite der Spitzenwertsuche...</translation>
    </message>
    <message>
        <source>Sets needed Bandwidth for a peak finder.</source>
        <translation>Legt die nötige Bandbreite für die Spitzenwertsuche fest.</translation>
    </message>
    <message>
        <source>Spectrum Min/Max hold</source>
        <translation>Min/Max-Halten im Spektrum</translation>
    </message>
    <message>
        <source>Min/Max hold</source>
        <translation>Min/Max-Halten</translation>
    </message>
    <message>
        <source>Enables/Disables min/max hold view.</source>
        <translation>Schaltet die Min/Max-Halten-Ansicht ein/aus.</translation>
    </message>
    <message>
        <source>Ctrl+M</source>
        <translation>Ctrl+M</translation>
    </message>
    <message>
        <source>Min/Max used Time...</source>
        <translation>Zeitraum für Min/Max...</translation>
    </message>
    <message>
        <source>Sets the time for Min/Max hold.</source>
        <translation>Legt den Zeitraum für Min/Max-Halten fest.</translation>
    </message>
    <message>
        <source>Spectrum Average</source>
        <translation>Mittelwert des Spektrums</translation>
    </message>
    <message>
        <source>Average spectrum</source>
        <translation>Gemitteltes Spektrum</translation>
    </message>
    <message>
        <source>Ctrl+A</source>
        <translation>Ctrl+A</translation>
    </message>
    <message>
        <source>Average spectrum used Time...</source>
        <translation>Zeitraum für die Mittelung...</translation>
    </message>
    <message>
        <source>Sets the time for Average Spectrum.</source>
        <translation>Legt den Zeitraum für das gemittelte Spektrum fest.</translation>
    </message>
    <message>
        <source>Spectrum Auxiliary Lines</source>
        <translation>Hilfslinien im Spektrum</translation>
    </message>
    <message>
        <source>Add vertical line</source>
        <translation>Senkrechte Linie hinzufügen</translation>
    </message>
    <message>
        <source>Adds a user-defined line to the spectrum view.</source>
        <translation>Fügt der Spektrumansicht eine benutzerdefinierte Linie hinzu.</translation>
    </message>
    <message>
        <source>Alt+L</source>
        <translation>Alt+L</translation>
    </message>
    <message>
        <source>Add horizontal line</source>
        <translation>Waagerechte Linie hinzufügen</translation>
    </message>
    <message>
        <source>Ctrl+L</source>
        <translation>Ctrl+L</translation>
    </message>
    <message>
        <source>Edit next line</source>
        <translation>Nächste Linie bearbeiten</translation>
    </message>
    <message>
        <source>Sets the next line in edit mode.</source>
        <translation>Setzt die nächste Linie in den Bearbeitungsmodus.</translation>
    </message>
    <message>
        <source>Ctrl+Tab</source>
        <translation>Ctrl+Tab</translation>
    </message>
    <message>
        <source>Edit previous line</source>
        <translation>Vorherige Linie bearbeiten</translation>
    </message>
    <message>
        <source>Sets the previous line in edit mode.</source>
        <translation>Setzt die vorherige Linie in den Bearbeitungsmodus.</translation>
    </message>
    <message>
        <source>Ctrl+Backtab</source>
        <translation>Ctrl+Backtab</translation>
    </message>
    <message>
        <source>Cancels the editing mode</source>
        <translation>Bricht den Bearbeitungsmodus ab</translation>
    </message>
    <message>
        <source>Cancels the editing mode, the new line is discarded.</source>
        <translation>Bricht den Bearbeitungsmodus ab, die neue Linie wird verworfen.</translation>
    </message>
    <message>
        <source>Ctrl+Esc</source>
        <translation>Ctrl+Esc</translation>
    </message>
    <message>
        <source>Save and exits the editing mode</source>
        <translation>Speichert und beendet den Bearbeitungsmodus</translation>
    </message>
    <message>
        <source>Ends the editing mode, the new line is set.</source>
        <translation>Beendet den Bearbeitungsmodus, die neue Linie wird gesetzt.</translation>
    </message>
    <message>
        <source>Ctrl+Return</source>
        <translation>Ctrl+Return</translation>
    </message>
    <message>
        <source>Moves line up</source>
        <translation>Linie nach oben verschieben</translation>
    </message>
    <message>
        <source>Moves the current line upwards in edit mode.</source>
        <translation>Verschiebt die aktuelle Linie im Bearbeitungsmodus nach oben.</translation>
    </message>
    <message>
        <source>Ctrl+Up</source>
        <translation>Ctrl+Up</translation>
    </message>
    <message>
        <source>Moves line down</source>
        <translation>Linie nach unten verschieben</translation>
    </message>
    <message>
        <source>Moves the current line downwards in edit mode.</source>
        <translation>Verschiebt die aktuelle Linie im Bearbeitungsmodus nach unten.</translation>
    </message>
    <message>
        <source>Ctrl+Down</source>
        <translation>Ctrl+Down</translation>
    </message>
    <message>
        <source>Moves line left</source>
        <translation>Linie nach links verschieben</translation>
    </message>
    <message>
        <source>Moves the current line left in edit mode.</source>
        <translation>Verschiebt die aktuelle Linie im Bearbeitungsmodus nach links.</translation>
    </message>
    <message>
        <source>Ctrl+Left</source>
        <translation>Ctrl+Left</translation>
    </message>
    <message>
        <source>Moves line right</source>
        <translation>Linie nach rechts verschieben</translation>
    </message>
    <message>
        <source>Moves the current line right in edit mode.</source>
        <translation>Verschiebt die aktuelle Linie im Bearbeitungsmodus nach rechts.</translation>
    </message>
    <message>
        <source>Ctrl+Right</source>
        <translation>Ctrl+Right</translation>
    </message>
    <message>
        <source>Change to the next color</source>
        <translation>Zur nächsten Farbe wechseln</translation>
    </message>
    <message>
        <source>Changes the color of the current line in edit mode.</source>
        <translation>Ändert die Farbe der aktuellen Linie im Bearbeitungsmodus.</translation>
    </message>
    <message>
        <source>Ctrl+Space</source>
        <translation>Ctrl+Space</translation>
    </message>
    <message>
        <source>Change to the previous color</source>
        <translation>Zur vorherigen Farbe wechseln</translation>
    </message>
    <message>
        <source>Delete line</source>
        <translation>Linie löschen</translation>
    </message>
    <message>
        <source>Deletes the current line in edit mode.</source>
        <translation>Löscht die aktuelle Linie im Bearbeitungsmodus.</translation>
    </message>
    <message>
        <source>Ctrl+Backspace</source>
        <translation>Ctrl+Backspace</translation>
    </message>
    <message>
        <source>Shows Spectrum as line</source>
        <translation>Spektrum als Linie anzeigen</translation>
    </message>
    <message>
        <source>Shows measurements as line.</source>
        <translation>Zeigt die Messwerte als Linie.</translation>
    </message>
    <message>
        <source>Shows Spectrum filled</source>
        <translation>Spektrum gefüllt anzeigen</translation>
    </message>
    <message>
        <source>Shows measurements as filled areas.</source>
        <translation>Zeigt die Messwerte als gefüllte Flächen.</translation>
    </message>
    <message>
        <source>Last</source>
        <comment>skip back button</comment>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>No new data since %1: the picture is stale</source>
        <translation>Keine neuen Daten seit %1: die Anzeige ist veraltet</translation>
    </message>
    <message>
        <source>Frozen: </source>
        <translation>Eingefroren: </translation>
    </message>
    <message>
        <source>%1 [s]</source>
        <translation>%1 [s]</translation>
    </message>
    <message>
        <source>Overload: the receiver&apos;s input went beyond its range, the levels of this measurement are not valid</source>
        <translation>Übersteuert: der Eingang des Empfängers ging über seinen Bereich, die Pegel dieser Messung sind nicht gültig</translation>
    </message>
    <message>
        <source>Time used: %1 (unlimited)</source>
        <translation>Verwendete Zeit: %1 (unbegrenzt)</translation>
    </message>
    <message>
        <source>Time used: %1</source>
        <translation>Verwendete Zeit: %1</translation>
    </message>
</context>
<context>
    <name>CWidgetViewToolResult</name>
    <message>
        <source>No data...</source>
        <translation>Keine Daten...</translation>
    </message>
    <message>
        <source>No valid data present...</source>
        <translation>Keine gültigen Daten vorhanden...</translation>
    </message>
    <message>
        <source>lowest start level to show waterfall</source>
        <translation>niedrigster Startpegel der Wasserfallanzeige</translation>
    </message>
    <message>
        <source>Start: %1 dB </source>
        <translation>Start: %1 dB </translation>
    </message>
    <message>
        <source>waterfall range in dB</source>
        <translation>Wasserfallbereich in dB</translation>
    </message>
    <message>
        <source>Range:%1 dB</source>
        <translation>Bereich:%1 dB</translation>
    </message>
    <message>
        <source>level range of waterfall display</source>
        <translation>Pegelbereich der Wasserfallanzeige</translation>
    </message>
    <message>
        <source>Start: %1 dBm </source>
        <translation>Start: %1 dBm </translation>
    </message>
    <message>
        <source>Size: %1</source>
        <translation>Größe: %1</translation>
    </message>
    <message>
        <source>Dynamic:%1 to %2 dB</source>
        <translation>Dynamik:%1 bis %2 dB</translation>
    </message>
    <message>
        <source>Waterfall: Dynamic range start RSSI</source>
        <translation>Wasserfall: Start-RSSI des Dynamikbereichs</translation>
    </message>
    <message>
        <source>Set start RSSI of the blue-colored dynamic range:</source>
        <translation>Start-RSSI des blau eingefärbten Dynamikbereichs festlegen:</translation>
    </message>
    <message>
        <source>Waterfall: Dynamic range in dB</source>
        <translation>Wasserfall: Dynamikbereich in dB</translation>
    </message>
    <message>
        <source>Set the range in dB until red end is reached:</source>
        <translation>Bereich in dB festlegen, bis das rote Ende erreicht ist:</translation>
    </message>
    <message>
        <source>Freeze/Resume</source>
        <translation>Einfrieren/Fortsetzen</translation>
    </message>
    <message>
        <source>Freeze or resume the realtime view.</source>
        <translation>Friert die Echtzeitansicht ein oder setzt sie fort.</translation>
    </message>
    <message>
        <source>Clear cache</source>
        <translation>Zwischenspeicher leeren</translation>
    </message>
    <message>
        <source>Clears the 60-second cache of the real-time view.</source>
        <translation>Leert den 60-Sekunden-Zwischenspeicher der Echtzeitansicht.</translation>
    </message>
    <message>
        <source>Waterfall</source>
        <translation>Wasserfall</translation>
    </message>
    <message>
        <source>Start of the dynamic range...</source>
        <translation>Beginn des Dynamikbereichs...</translation>
    </message>
    <message>
        <source>Defines the start RSSI of the blue-colored dynamic range.</source>
        <translation>Legt den Start-RSSI des blau eingefärbten Dynamikbereichs fest.</translation>
    </message>
    <message>
        <source>Range of the dynamic range...</source>
        <translation>Umfang des Dynamikbereichs...</translation>
    </message>
    <message>
        <source>Sets the range in dB until red end is reached.</source>
        <translation>Legt den Bereich in dB fest, bis das rote Ende erreicht ist.</translation>
    </message>
    <message>
        <source>RSSI Min/Max/Avg over time</source>
        <translation>RSSI Min/Max/Mittel über der Zeit</translation>
    </message>
    <message>
        <source>Spectrum Power Min/Max hold</source>
        <translation>Min/Max-Halten der Spektrumleistung</translation>
    </message>
    <message>
        <source>Make coloured RSSI with min, max and average values</source>
        <translation>RSSI farbig mit Minimum, Maximum und Mittelwert darstellen</translation>
    </message>
    <message>
        <source>Make coloured Spectrum with Min and Max Hold values</source>
        <translation>Spektrum farbig mit Min- und Max-Halten darstellen</translation>
    </message>
    <message>
        <source>Spectrum Power Min/Max hold...</source>
        <translation>Spektrumleistung Min/Max-Halten...</translation>
    </message>
    <message>
        <source>Minimum, maximum and average of a chosen range of stored data.</source>
        <translation>Minimum, Maximum und Mittelwert eines gewählten Bereichs gespeicherter Daten.</translation>
    </message>
    <message>
        <source>RSSI Min/Max/Avg over time...</source>
        <translation>RSSI Min/Max/Mittel über der Zeit...</translation>
    </message>
    <message>
        <source>Levels over time of a chosen range of stored data.</source>
        <translation>Pegel über der Zeit eines gewählten Bereichs gespeicherter Daten.</translation>
    </message>
    <message>
        <source>The summary is shown so already.</source>
        <translation>Die Zusammenfassung wird bereits so gezeigt.</translation>
    </message>
    <message>
        <source>Summary as Min/Max hold</source>
        <translation>Zusammenfassung als Min/Max-Halten</translation>
    </message>
    <message>
        <source>Shows the summary as minimum, maximum and average hold.</source>
        <translation>Zeigt die Zusammenfassung als Minimum-, Maximum- und Mittelwert-Halten.</translation>
    </message>
    <message>
        <source>Summary as RSSI over time</source>
        <translation>Zusammenfassung als RSSI über der Zeit</translation>
    </message>
    <message>
        <source>Shows the summary as levels over time.</source>
        <translation>Zeigt die Zusammenfassung als Pegel über der Zeit.</translation>
    </message>
    <message>
        <source>Summary as level density</source>
        <translation>Zusammenfassung als Pegeldichte</translation>
    </message>
    <message>
        <source>Shows how often the summary&apos;s spectra passed each level.</source>
        <translation>Zeigt, wie oft die Spektren der Zusammenfassung jeden Pegel durchliefen.</translation>
    </message>
    <message>
        <source>No document.</source>
        <translation>Kein Dokument.</translation>
    </message>
    <message>
        <source>Summaries are built from stored measurements: open the Measurement page and show a stored measurement.</source>
        <translation>Zusammenfassungen entstehen aus gespeicherten Messungen: Öffnen Sie die Seite Messung und zeigen Sie eine gespeicherte Messung.</translation>
    </message>
    <message>
        <source>A summary is being built.</source>
        <translation>Eine Zusammenfassung wird erstellt.</translation>
    </message>
    <message>
        <source>No stored measurement is shown.</source>
        <translation>Es wird keine gespeicherte Messung gezeigt.</translation>
    </message>
    <message>
        <source>The shown measurement holds no spectrum.</source>
        <translation>Die gezeigte Messung enthält kein Spektrum.</translation>
    </message>
    <message>
        <source>Building the summary from the database...</source>
        <translation>Die Zusammenfassung wird aus der Datenbank erstellt...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Summary</source>
        <translation>Zusammenfassung</translation>
    </message>
</context>
<context>
    <name>CWidgetWaterFall</name>
    <message>
        <source>, Level: %1 %2 </source>
        <translation>, Pegel: %1 %2 </translation>
    </message>
    <message>
        <source>dBm</source>
        <translation>dBm</translation>
    </message>
    <message>
        <source>dB</source>
        <translation>dB</translation>
    </message>
</context>
<context>
    <name>CWidgetXy</name>
    <message>
        <source>Max</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>Avg</source>
        <translation>Mittel</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>Noise</source>
        <translation>Rauschen</translation>
    </message>
    <message>
        <source>
%1: %2 %3</source>
        <translation>
%1: %2 %3</translation>
    </message>
    <message>
        <source>%1: %2, Bandwidth: %3</source>
        <translation>%1: %2, Bandbreite: %3</translation>
    </message>
    <message>
        <source>No Instance</source>
        <translation>Keine Instanz</translation>
    </message>
</context>
<context>
    <name>DeviceConfig</name>
    <message>
        <source>record configuration %1 is given twice</source>
        <translation>Aufzeichnungskonfiguration %1 ist doppelt vorhanden</translation>
    </message>
    <message>
        <source>assignment %1 is given twice</source>
        <translation>Zuordnung %1 ist doppelt vorhanden</translation>
    </message>
    <message>
        <source>assignment %1 names record configuration %2, which the file does not hold</source>
        <translation>Zuordnung %1 nennt Aufzeichnungskonfiguration %2, die die Datei nicht enthält</translation>
    </message>
    <message>
        <source>assignment %1 names receiver %2, which the file does not hold</source>
        <translation>Zuordnung %1 nennt Empfänger %2, den die Datei nicht enthält</translation>
    </message>
    <message>
        <source>%1 of number %2 is left out</source>
        <translation>%1 mit der Nummer %2 wird ausgelassen</translation>
    </message>
    <message>
        <source>%1 %2 is left out: it is of location %3, not %4</source>
        <translation>%1 %2 wird ausgelassen: sie gehört zum Standort %3, nicht %4</translation>
    </message>
    <message>
        <source>a record configuration</source>
        <translation>eine Aufnahmekonfiguration</translation>
    </message>
    <message>
        <source>an event configuration</source>
        <translation>eine Ereigniskonfiguration</translation>
    </message>
    <message>
        <source>event assignment</source>
        <translation>Ereigniszuordnung</translation>
    </message>
    <message>
        <source>a receiver</source>
        <translation>ein Empfänger</translation>
    </message>
    <message>
        <source>assignment</source>
        <translation>Zuordnung</translation>
    </message>
    <message>
        <source>an assignment</source>
        <translation>eine Zuordnung</translation>
    </message>
    <message>
        <source>assignment %1 is left out: it names record configuration %2</source>
        <translation>Zuordnung %1 wird ausgelassen: sie nennt die Aufnahmekonfiguration %2</translation>
    </message>
    <message>
        <source>receiver %1 is given twice</source>
        <translation>Empfänger %1 ist doppelt angegeben</translation>
    </message>
    <message>
        <source>event configuration %1 is given twice</source>
        <translation>Ereigniskonfiguration %1 ist doppelt angegeben</translation>
    </message>
    <message>
        <source>assignment %1 never measures: record configuration %2 has no job type</source>
        <translation>Zuordnung %1 misst nie: Aufzeichnungskonfiguration %2 hat keinen Jobtyp</translation>
    </message>
    <message>
        <source>assignment %1 never measures: record configuration %2 is a stop record</source>
        <translation>Zuordnung %1 misst nie: Aufzeichnungskonfiguration %2 ist ein Stoppdatensatz</translation>
    </message>
    <message>
        <source>assignment %1 never runs: record configuration %2 stops its configuration %3</source>
        <translation>Zuordnung %1 läuft nie: Aufzeichnungskonfiguration %2 stoppt ihre Konfiguration %3</translation>
    </message>
</context>
<context>
    <name>JobRules</name>
    <message>
        <source>job type %1 is not measured by this recorder</source>
        <translation>Jobtyp %1 wird von diesem Rekorder nicht gemessen</translation>
    </message>
    <message>
        <source>%1 Hz to %2 Hz is outside the receiver&apos;s frequency ranges</source>
        <translation>%1 Hz bis %2 Hz liegt außerhalb der Frequenzbereiche des Empfängers</translation>
    </message>
    <message>
        <source>gain %1 is outside the receiver&apos;s gain ranges</source>
        <translation>Verstärkung %1 liegt außerhalb der Verstärkungsbereiche des Empfängers</translation>
    </message>
    <message>
        <source>attenuator %1 is not one the receiver offers</source>
        <translation>Dämpfung %1 bietet der Empfänger nicht an</translation>
    </message>
    <message>
        <source>no FFT resolution of the receiver gives %1 points in %2 segments over %3 Hz</source>
        <translation>keine FFT-Auflösung des Empfängers ergibt %1 Punkte in %2 Segmenten über %3 Hz</translation>
    </message>
    <message>
        <source>resolution code %1 is not one of the receiver&apos;s</source>
        <translation>Auflösungscode %1 gehört nicht zum Empfänger</translation>
    </message>
    <message>
        <source>period of %1 ms</source>
        <translation type="vanished">Periode von %1 ms</translation>
    </message>
    <message>
        <source>run type %1 is not run by this recorder</source>
        <translation>Laufart %1 wird von diesem Rekorder nicht ausgeführt</translation>
    </message>
</context>
<context>
    <name>LevelAxis</name>
    <message>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>/\</source>
        <translation>/\</translation>
    </message>
    <message>
        <source>\/</source>
        <translation>\/</translation>
    </message>
</context>
<context>
    <name>OndavisPlatform</name>
    <message>
        <source>It is a symbolic link</source>
        <translation>Es ist ein symbolischer Link</translation>
    </message>
    <message>
        <source>It is no regular file</source>
        <translation>Es ist keine gewöhnliche Datei</translation>
    </message>
</context>
<context>
    <name>QAsyncEditor</name>
    <message>
        <source>Editor stopped!</source>
        <translation>Editor beendet!</translation>
    </message>
</context>
<context>
    <name>QAsyncWatchExec</name>
    <message>
        <source>Error can not create internal resources&apos;!</source>
        <translation>Fehler: Interne Ressourcen können nicht angelegt werden&apos;!</translation>
    </message>
    <message>
        <source>Can not start %1: %2</source>
        <translation>%1 kann nicht gestartet werden: %2</translation>
    </message>
    <message>
        <source>crashed</source>
        <translation>abgestürzt</translation>
    </message>
    <message>
        <source>ended with code %1</source>
        <translation>mit Code %1 beendet</translation>
    </message>
</context>
<context>
    <name>QDeviceInstance</name>
    <message>
        <source>Connecting....</source>
        <translation>Verbinden....</translation>
    </message>
    <message>
        <source>Connected to device</source>
        <translation>Mit dem Gerät verbunden</translation>
    </message>
    <message>
        <source>Geting device information...</source>
        <translation>Geräteinformationen werden abgerufen...</translation>
    </message>
    <message>
        <source>Sending new record settings...</source>
        <translation>Neue Aufzeichnungseinstellungen werden gesendet...</translation>
    </message>
    <message>
        <source>Sending new device configuration...</source>
        <translation>Neue Gerätekonfiguration wird gesendet...</translation>
    </message>
    <message>
        <source>Sending new alignment configuration...</source>
        <translation>Neue Abgleichkonfiguration wird gesendet...</translation>
    </message>
    <message>
        <source>Operation %1 in progress</source>
        <translation>Vorgang %1 läuft</translation>
    </message>
    <message>
        <source>Unsupported next request flags: 0x%1!</source>
        <translation>Nicht unterstützte Flags der nächsten Anfrage: 0x%1!</translation>
    </message>
    <message>
        <source>Out of memory!</source>
        <translation>Kein Speicher mehr!</translation>
    </message>
    <message>
        <source>Reading data, error %1</source>
        <translation>Daten lesen, Fehler %1</translation>
    </message>
    <message>
        <source>Too many data sets, the device information was dropped!</source>
        <translation>Zu viele Datensätze, die Geräteinformationen wurden verworfen!</translation>
    </message>
    <message>
        <source>Too many measurements before the device information, the data were dropped!</source>
        <translation>Zu viele Messungen vor den Geräteinformationen, die Daten wurden verworfen!</translation>
    </message>
    <message>
        <source>Not all data sets read!</source>
        <translation>Nicht alle Datensätze gelesen!</translation>
    </message>
    <message>
        <source>Settings send.</source>
        <translation>Einstellungen gesendet.</translation>
    </message>
    <message>
        <source>Time out for geting device information!</source>
        <translation>Zeitüberschreitung beim Abrufen der Geräteinformationen!</translation>
    </message>
    <message>
        <source>Time out for sending new record settings!</source>
        <translation>Zeitüberschreitung beim Senden der neuen Aufzeichnungseinstellungen!</translation>
    </message>
    <message>
        <source>Time out for sending new device configuration!</source>
        <translation>Zeitüberschreitung beim Senden der neuen Gerätekonfiguration!</translation>
    </message>
    <message>
        <source>Time out for sending new alignment configuration!</source>
        <translation>Zeitüberschreitung beim Senden der neuen Abgleichkonfiguration!</translation>
    </message>
    <message>
        <source>Time out for operation %1</source>
        <translation>Zeitüberschreitung bei Vorgang %1</translation>
    </message>
    <message>
        <source>The file is too large to send (%1 bytes, at most %2).</source>
        <translation>Die Datei ist zu groß zum Senden (%1 Bytes, höchstens %2).</translation>
    </message>
    <message>
        <source>timed out</source>
        <translation>Zeitüberschreitung</translation>
    </message>
    <message>
        <source>no data for %1 s, the link was closed</source>
        <translation>seit %1 s keine Daten, die Verbindung wurde geschlossen</translation>
    </message>
    <message>
        <source>no data for %1 s, the link is stale</source>
        <translation>seit %1 s keine Daten, die Verbindung ist veraltet</translation>
    </message>
    <message>
        <source>connection closed by the recorder</source>
        <translation>Verbindung vom Rekorder geschlossen</translation>
    </message>
    <message>
        <source>another viewer is served</source>
        <translation>ein anderer Viewer wird bedient</translation>
    </message>
    <message>
        <source>connection refused</source>
        <translation>Verbindung abgelehnt</translation>
    </message>
    <message>
        <source>host unreachable</source>
        <translation>Host nicht erreichbar</translation>
    </message>
    <message>
        <source>Not connected: the live link follows the selection</source>
        <translation>Nicht verbunden: die Live-Verbindung folgt der Auswahl</translation>
    </message>
    <message>
        <source>Last report of the recorder: %1</source>
        <translation>Letzte Meldung des Rekorders: %1</translation>
    </message>
</context>
<context>
    <name>QDeviceInstanceSql</name>
    <message>
        <source>Location not stored in DB!</source>
        <translation>Standort nicht in der DB gespeichert!</translation>
    </message>
    <message>
        <source>Error assigned SDR not present!</source>
        <translation>Fehler: zugeordneter SDR nicht vorhanden!</translation>
    </message>
    <message>
        <source>Error in SDR data!</source>
        <translation>Fehler in den SDR-Daten!</translation>
    </message>
    <message>
        <source>Error in record configuration data!</source>
        <translation>Fehler in den Daten der Aufzeichnungskonfiguration!</translation>
    </message>
    <message>
        <source>Error in record assignment data!</source>
        <translation>Fehler in den Daten der Aufzeichnungszuordnung!</translation>
    </message>
    <message>
        <source>Error assigned event configuration not present!</source>
        <translation>Fehler: zugeordnete Ereigniskonfiguration nicht vorhanden!</translation>
    </message>
    <message>
        <source>Error in event configuration data!</source>
        <translation>Fehler in den Daten der Ereigniskonfiguration!</translation>
    </message>
    <message>
        <source>Error in event assignment data!</source>
        <translation>Fehler in den Daten der Ereigniszuordnung!</translation>
    </message>
    <message>
        <source>Wanted record not in DB</source>
        <translation>Gesuchte Aufzeichnung nicht in der DB</translation>
    </message>
</context>
<context>
    <name>QDlgAlignmentCfg</name>
    <message>
        <source>Alignment data for SDR:</source>
        <translation>Abgleichdaten für SDR:</translation>
    </message>
    <message>
        <source>SDR</source>
        <translation>SDR</translation>
    </message>
    <message>
        <source>Date of alignment</source>
        <translation>Datum des Abgleichs</translation>
    </message>
    <message>
        <source>Driver</source>
        <translation>Treiber</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Kein Speicher mehr</translation>
    </message>
    <message>
        <source>No settings folder found!</source>
        <translation>Kein Einstellungsordner gefunden!</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Loads default</source>
        <translation>Lädt die Standardwerte</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Clear full list</source>
        <translation>Ganze Liste leeren</translation>
    </message>
    <message>
        <source>Import...</source>
        <translation>Importieren...</translation>
    </message>
    <message>
        <source>Imports data</source>
        <translation>Importiert Daten</translation>
    </message>
    <message>
        <source>Save...</source>
        <translation>Speichern...</translation>
    </message>
    <message>
        <source>Saves data</source>
        <translation>Speichert die Daten</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Closes the dialog box</source>
        <translation>Schließt den Dialog</translation>
    </message>
    <message>
        <source>Aligned at: %1 (New in data-base)</source>
        <translation>Abgeglichen am: %1 (neu in der Datenbank)</translation>
    </message>
    <message>
        <source>Aligned at: %1 (Update from %2 present)</source>
        <translation>Abgeglichen am: %1 (Aktualisierung von %2 vorhanden)</translation>
    </message>
    <message>
        <source>Aligned at: %1 (Old data from %2 present)</source>
        <translation>Abgeglichen am: %1 (ältere Daten von %2 vorhanden)</translation>
    </message>
    <message>
        <source>Aligned at: %1</source>
        <translation>Abgeglichen am: %1</translation>
    </message>
    <message>
        <source>Choose alignment file for importing</source>
        <translation>Abgleichdatei zum Importieren wählen</translation>
    </message>
    <message>
        <source>Importing alignment data</source>
        <translation>Abgleichdaten werden importiert</translation>
    </message>
    <message>
        <source>Error while loding:
%1</source>
        <translation>Fehler beim Laden:
%1</translation>
    </message>
    <message>
        <source>Export alignment data</source>
        <translation>Abgleichdaten exportieren</translation>
    </message>
    <message>
        <source>Error while exporting:
%1</source>
        <translation>Fehler beim Exportieren:
%1</translation>
    </message>
    <message>
        <source>Update %1 alignment.</source>
        <translation>Abgleich von %1 aktualisieren.</translation>
    </message>
    <message>
        <source>No changes for the %1 driver.
Do you still want to save?</source>
        <translation>Keine Änderungen für den Treiber %1.
Trotzdem speichern?</translation>
    </message>
    <message>
        <source>Choose alignment file for exporting</source>
        <translation>Abgleichdatei zum Exportieren wählen</translation>
    </message>
    <message>
        <source>Alignment tables</source>
        <translation>Abgleichtabellen</translation>
    </message>
</context>
<context>
    <name>QDlgLocationSettings</name>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Factory default</source>
        <translation>Werkseinstellung</translation>
    </message>
    <message>
        <source>Set settings back to factory default</source>
        <translation>Einstellungen auf Werkseinstellung zurücksetzen</translation>
    </message>
    <message>
        <source>zstd compression level</source>
        <translation>zstd-Kompressionsstufe</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Standort</translation>
    </message>
    <message>
        <source>Location Name:</source>
        <translation>Standortname:</translation>
    </message>
    <message>
        <source>The name of the location</source>
        <translation>Der Name des Standorts</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Server Address:</source>
        <translation>Serveradresse:</translation>
    </message>
    <message>
        <source>Bind the TCP connection to address and port</source>
        <translation>TCP-Verbindung an Adresse und Port binden</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Setting the server address and binding to adapters</source>
        <translation>Serveradresse festlegen und an Adapter binden</translation>
    </message>
    <message>
        <source>Data compression level:</source>
        <translation>Kompressionsstufe der Daten:</translation>
    </message>
    <message>
        <source>Reduced resolution of the results [1dB steps]:</source>
        <translation>Verringerte Auflösung der Ergebnisse [1-dB-Schritte]:</translation>
    </message>
    <message>
        <source>Reduces the transmission bandwidth by setting the resolution in 1dB steps.</source>
        <translation>Verringert die Übertragungsbandbreite durch eine Auflösung in 1-dB-Schritten.</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Aufzeichnung</translation>
    </message>
    <message>
        <source>Recording directory:</source>
        <translation>Aufzeichnungsordner:</translation>
    </message>
    <message>
        <source>The storage path for record files.</source>
        <translation>Der Speicherpfad der Aufzeichnungsdateien.</translation>
    </message>
    <message>
        <source>File name base:</source>
        <translation>Basis des Dateinamens:</translation>
    </message>
    <message>
        <source>Date+Time+&apos;File name base&apos;+.mf.</source>
        <translation>Datum+Zeit+&apos;Basis des Dateinamens&apos;+.mf.</translation>
    </message>
    <message>
        <source>Uses the local time zone (otherwise UTC):</source>
        <translation>Lokale Zeitzone verwenden (sonst UTC):</translation>
    </message>
    <message>
        <source>Uses the local time zone for the file name (otherwise UTC).</source>
        <translation>Verwendet die lokale Zeitzone für den Dateinamen (sonst UTC).</translation>
    </message>
    <message>
        <source>Automatic file removal...</source>
        <translation>Automatisches Löschen von Dateien...</translation>
    </message>
    <message>
        <source>... if they are older than </source>
        <translation>... wenn sie älter sind als </translation>
    </message>
    <message>
        <source>Deletes recording files after the desired number of days.</source>
        <translation>Löscht Aufzeichnungsdateien nach der gewünschten Anzahl Tage.</translation>
    </message>
    <message>
        <source> days (0=Off).</source>
        <translation> Tage (0=Aus).</translation>
    </message>
    <message>
        <source>... if the free disk space is less than</source>
        <translation>... wenn der freie Speicherplatz kleiner ist als</translation>
    </message>
    <message>
        <source>Deletes recording files if the free disk space is less than disired MBs.</source>
        <translation>Löscht Aufzeichnungsdateien, wenn der freie Speicherplatz kleiner als die gewünschten MB ist.</translation>
    </message>
    <message>
        <source> MB (0=Off).</source>
        <translation> MB (0=Aus).</translation>
    </message>
    <message>
        <source>Reduces the needed disk space by setting the resolution in 1dB steps.</source>
        <translation>Verringert den benötigten Speicherplatz durch eine Auflösung in 1-dB-Schritten.</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Geräte</translation>
    </message>
    <message>
        <source>Search interval for new devices:</source>
        <translation>Suchintervall für neue Geräte:</translation>
    </message>
    <message>
        <source>Searches for new devices every N seconds.</source>
        <translation>Sucht alle N Sekunden nach neuen Geräten.</translation>
    </message>
    <message>
        <source>Search time-out:</source>
        <translation>Zeitlimit der Suche:</translation>
    </message>
    <message>
        <source>Timeout while waiting for the search results.</source>
        <translation>Zeitlimit beim Warten auf die Suchergebnisse.</translation>
    </message>
    <message>
        <source>Manuel configured SDR devices:</source>
        <translation>Manuell konfigurierte SDR-Geräte:</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Add new SDR configuration</source>
        <translation>Neue SDR-Konfiguration hinzufügen</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Edit selected SDR configuration</source>
        <translation>Gewählte SDR-Konfiguration bearbeiten</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Delete selected SDR configuration</source>
        <translation>Gewählte SDR-Konfiguration löschen</translation>
    </message>
    <message>
        <source>Edit in the text editor</source>
        <translation>Im Texteditor bearbeiten</translation>
    </message>
    <message>
        <source>Opens &apos;.ini&apos; file in text editor.</source>
        <translation>Öffnet die &apos;.ini&apos;-Datei im Texteditor.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Accept and use the new setting.</source>
        <translation>Neue Einstellung übernehmen und verwenden.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Cancel current settings</source>
        <translation>Aktuelle Einstellungen verwerfen</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Please correct value!</source>
        <translation>Bitte den Wert korrigieren!</translation>
    </message>
    <message>
        <source>TCP server configuration</source>
        <translation>TCP-Server-Konfiguration</translation>
    </message>
    <message>
        <source>Set TCP server port, optional use bind option to a specific interface via the IP address to restrict access.</source>
        <translation>TCP-Server-Port festlegen, optional mit Bindung an eine bestimmte Schnittstelle über die IP-Adresse, um den Zugriff zu beschränken.</translation>
    </message>
    <message>
        <source>After Ok, measurements are stored under the location &apos;%1&apos;; those recorded before stay under &apos;%2&apos;.</source>
        <translation>Nach Ok werden Messungen unter dem Standort &apos;%1&apos; gespeichert; die bisher aufgezeichneten bleiben unter &apos;%2&apos;.</translation>
    </message>
    <message>
        <source>Location configuration</source>
        <translation>Standortkonfiguration</translation>
    </message>
    <message>
        <source> s</source>
        <translation> s</translation>
    </message>
</context>
<context>
    <name>QDlgLocationSettingsSdr</name>
    <message>
        <source>Driver:</source>
        <translation>Treiber:</translation>
    </message>
    <message>
        <source>Settings for driver</source>
        <translation>Einstellungen des Treibers</translation>
    </message>
    <message>
        <source>Connection:</source>
        <translation>Verbindung:</translation>
    </message>
    <message>
        <source>Settings for the connection</source>
        <translation>Einstellungen der Verbindung</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Sets the IP connection settings.</source>
        <translation>Legt die IP-Verbindungseinstellungen fest.</translation>
    </message>
    <message>
        <source>Restores the initial data</source>
        <translation>Stellt die Ausgangsdaten wieder her</translation>
    </message>
    <message>
        <source>Restores the settings to the original data</source>
        <translation>Setzt die Einstellungen auf die ursprünglichen Daten zurück</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Accept and use the new setting.</source>
        <translation>Neue Einstellung übernehmen und verwenden.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Cancel current settings</source>
        <translation>Aktuelle Einstellungen verwerfen</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Please correct value!</source>
        <translation>Bitte den Wert korrigieren!</translation>
    </message>
    <message>
        <source>TCP device configuration</source>
        <translation>TCP-Gerätekonfiguration</translation>
    </message>
    <message>
        <source>Sets the TCP IP address and the port of the device. Optionally, the &apos;Bind&apos; option can be used to restrict access to a specific interface via the IP address.</source>
        <translation>Legt die TCP-IP-Adresse und den Port des Geräts fest. Optional kann mit der Option &apos;Binden&apos; der Zugriff über die IP-Adresse auf eine bestimmte Schnittstelle beschränkt werden.</translation>
    </message>
    <message>
        <source>SDR of the location</source>
        <translation>SDR des Standorts</translation>
    </message>
</context>
<context>
    <name>QDlgRecordExtra</name>
    <message>
        <source>Extra settings</source>
        <translation>Zusätzliche Einstellungen</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Eingang</translation>
    </message>
    <message>
        <source>Receiver:</source>
        <translation>Empfänger:</translation>
    </message>
    <message>
        <source>Use receiver</source>
        <translation>Empfänger verwenden</translation>
    </message>
    <message>
        <source>Stream:</source>
        <translation>Stream:</translation>
    </message>
    <message>
        <source>Use sub stream from receiver</source>
        <translation>Teilstream des Empfängers verwenden</translation>
    </message>
    <message>
        <source>Insertion Loss:</source>
        <translation>Einfügedämpfung:</translation>
    </message>
    <message>
        <source>Insertion Loss in dB</source>
        <translation>Einfügedämpfung in dB</translation>
    </message>
    <message>
        <source>Run type:</source>
        <translation>Ausführungsart:</translation>
    </message>
    <message>
        <source>Record type</source>
        <translation>Aufzeichnungsart</translation>
    </message>
    <message>
        <source>Priority Level: %1</source>
        <translation>Priorität: %1</translation>
    </message>
    <message>
        <source>Priority of the job processing: slider left -&gt; lowest priority; slider rigth - highest priority</source>
        <translation>Priorität der Jobverarbeitung: Regler links -&gt; niedrigste Priorität; Regler rechts -&gt; höchste Priorität</translation>
    </message>
    <message>
        <source>Run once in N seconds:</source>
        <translation>Einmal alle N Sekunden ausführen:</translation>
    </message>
    <message>
        <source>Run once in N seconds</source>
        <translation>Einmal alle N Sekunden ausführen</translation>
    </message>
    <message>
        <source>Offset time between 0 - N:</source>
        <translation>Versatzzeit zwischen 0 - N:</translation>
    </message>
    <message>
        <source>Run with offset of N seconds</source>
        <translation>Mit einem Versatz von N Sekunden ausführen</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Ausführen</translation>
    </message>
    <message>
        <source>In Loop</source>
        <translation>Dauerschleife</translation>
    </message>
    <message>
        <source>Periodically</source>
        <translation>Periodisch</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Accept and use the new setting.</source>
        <translation>Neue Einstellung übernehmen und verwenden.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Cancel current settings</source>
        <translation>Aktuelle Einstellungen verwerfen</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Please correct value!</source>
        <translation>Bitte den Wert korrigieren!</translation>
    </message>
    <message>
        <source> dB</source>
        <translation> dB</translation>
    </message>
    <message>
        <source> s</source>
        <translation> s</translation>
    </message>
</context>
<context>
    <name>QDlgRssiRange</name>
    <message>
        <source>Set the displayed RSSI range:</source>
        <translation>Angezeigten RSSI-Bereich festlegen:</translation>
    </message>
    <message>
        <source>Reference level (highest level):</source>
        <translation>Referenzpegel (höchster Pegel):</translation>
    </message>
    <message>
        <source>Reference level</source>
        <translation>Referenzpegel</translation>
    </message>
    <message>
        <source>[dBm]</source>
        <translation>[dBm]</translation>
    </message>
    <message>
        <source>[dB]</source>
        <translation>[dB]</translation>
    </message>
    <message>
        <source>Range:</source>
        <translation>Bereich:</translation>
    </message>
    <message>
        <source>Viewed range in dB below reference level</source>
        <translation>Angezeigter Bereich in dB unterhalb des Referenzpegels</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Accept and use the new setting.</source>
        <translation>Neue Einstellung übernehmen und verwenden.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Cancel current settings</source>
        <translation>Aktuelle Einstellungen verwerfen</translation>
    </message>
    <message>
        <source>Displayed RSSI range</source>
        <translation>Angezeigter RSSI-Bereich</translation>
    </message>
</context>
<context>
    <name>QDlgSaveEvent</name>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>The maximum number of 32 entries cannot be exceeded!</source>
        <translation>Die Höchstzahl von 32 Einträgen darf nicht überschritten werden!</translation>
    </message>
    <message>
        <source>Double entry</source>
        <translation>Doppelter Eintrag</translation>
    </message>
    <message>
        <source>Similar entry with name &apos;%1&apos; already exists, save anyway?</source>
        <translation>Ein ähnlicher Eintrag mit dem Namen &apos;%1&apos; existiert bereits, trotzdem speichern?</translation>
    </message>
    <message>
        <source>Replace entry</source>
        <translation>Eintrag ersetzen</translation>
    </message>
    <message>
        <source>Should the entry with the same name be replaced?</source>
        <translation>Soll der Eintrag mit demselben Namen ersetzt werden?</translation>
    </message>
    <message>
        <source>Please set name!</source>
        <translation>Bitte einen Namen angeben!</translation>
    </message>
    <message>
        <source>The Name is to long!</source>
        <translation>Der Name ist zu lang!</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Accept and use the new setting.</source>
        <translation>Neue Einstellung übernehmen und verwenden.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Cancel current settings</source>
        <translation>Aktuelle Einstellungen verwerfen</translation>
    </message>
    <message>
        <source>Save event</source>
        <translation>Ereignis speichern</translation>
    </message>
    <message>
        <source>Event</source>
        <translation>Ereignis</translation>
    </message>
</context>
<context>
    <name>QDlgSavePreSet</name>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>The maximum number of 32 entries cannot be exceeded!</source>
        <translation>Die Höchstzahl von 32 Einträgen darf nicht überschritten werden!</translation>
    </message>
    <message>
        <source>Double entry</source>
        <translation>Doppelter Eintrag</translation>
    </message>
    <message>
        <source>Similar entry with name &apos;%1&apos; already exists, save anyway?</source>
        <translation>Ein ähnlicher Eintrag mit dem Namen &apos;%1&apos; existiert bereits, trotzdem speichern?</translation>
    </message>
    <message>
        <source>Replace entry</source>
        <translation>Eintrag ersetzen</translation>
    </message>
    <message>
        <source>Should the entry with the same name be replaced?</source>
        <translation>Soll der Eintrag mit demselben Namen ersetzt werden?</translation>
    </message>
    <message>
        <source>Please set name!</source>
        <translation>Bitte einen Namen angeben!</translation>
    </message>
    <message>
        <source>The Name is to long!</source>
        <translation>Der Name ist zu lang!</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Accept and use the new setting.</source>
        <translation>Neue Einstellung übernehmen und verwenden.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Cancel current settings</source>
        <translation>Aktuelle Einstellungen verwerfen</translation>
    </message>
    <message>
        <source>Save pre-set</source>
        <translation>Voreinstellung speichern</translation>
    </message>
    <message>
        <source>Name of the preset</source>
        <translation>Name der Voreinstellung</translation>
    </message>
    <message>
        <source>Restore &apos;Frequency&apos;, &apos;Bandwidth&apos; and &apos;FFT resolution&apos;</source>
        <translation>&apos;Frequenz&apos;, &apos;Bandbreite&apos; und &apos;FFT-Auflösung&apos; wiederherstellen</translation>
    </message>
    <message>
        <source>Restore &apos;Receiver&apos; and &apos;Stream&apos;</source>
        <translation>&apos;Empfänger&apos; und &apos;Stream&apos; wiederherstellen</translation>
    </message>
    <message>
        <source>Restore &apos;Gain&apos;</source>
        <translation>&apos;Verstärkung&apos; wiederherstellen</translation>
    </message>
    <message>
        <source>Restore &apos;Attenuator&apos;</source>
        <translation>&apos;Dämpfungsglied&apos; wiederherstellen</translation>
    </message>
    <message>
        <source>Restore &apos;Insertion Loss&apos;</source>
        <translation>&apos;Einfügedämpfung&apos; wiederherstellen</translation>
    </message>
    <message>
        <source>Restore the center frequency, bandwidth, FFT resolution and if support HDR mode.</source>
        <translation>Stellt Mittenfrequenz, Bandbreite, FFT-Auflösung und, falls unterstützt, den HDR-Modus wieder her.</translation>
    </message>
    <message>
        <source>Only valid if the SDR supports more than one receiver and Sub-Stream.</source>
        <translation>Nur gültig, wenn der SDR mehr als einen Empfänger und Teilstream unterstützt.</translation>
    </message>
    <message>
        <source>Only valid if the SDR supports gain.</source>
        <translation>Nur gültig, wenn der SDR eine Verstärkungseinstellung unterstützt.</translation>
    </message>
    <message>
        <source>Only valid if the SDR supports attenuator.</source>
        <translation>Nur gültig, wenn der SDR ein Dämpfungsglied unterstützt.</translation>
    </message>
    <message>
        <source>Restore the insertion loss</source>
        <translation>Stellt die Einfügedämpfung wieder her</translation>
    </message>
    <message>
        <source>No data is to restore in this pre-set!</source>
        <translation>Diese Voreinstellung enthält nichts zum Wiederherstellen!</translation>
    </message>
</context>
<context>
    <name>QDlgSettings</name>
    <message>
        <source>%1 MHz %2 kHz %3 Hz</source>
        <translation>%1 MHz %2 kHz %3 Hz</translation>
    </message>
    <message>
        <source>Factory default</source>
        <translation>Werkseinstellung</translation>
    </message>
    <message>
        <source>Set settings back to factory default</source>
        <translation>Einstellungen auf Werkseinstellung zurücksetzen</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Font size:</source>
        <translation>Schriftgröße:</translation>
    </message>
    <message>
        <source>Font size</source>
        <translation>Schriftgröße</translation>
    </message>
    <message>
        <source>Spectrum</source>
        <translation>Spektrum</translation>
    </message>
    <message>
        <source>Show marking of the determined noise level:</source>
        <translation>Markierung des ermittelten Rauschpegels anzeigen:</translation>
    </message>
    <message>
        <source>Show marking of the determined noise level</source>
        <translation>Markierung des ermittelten Rauschpegels anzeigen</translation>
    </message>
    <message>
        <source>Show reliability range next to the Y-axis:</source>
        <translation>Zuverlässigkeitsbereich neben der Y-Achse anzeigen:</translation>
    </message>
    <message>
        <source>Show reliability range next to the Y-axis</source>
        <translation>Zuverlässigkeitsbereich neben der Y-Achse anzeigen</translation>
    </message>
    <message>
        <source>Show reliability range in diagram plane:</source>
        <translation>Zuverlässigkeitsbereich in der Diagrammfläche anzeigen:</translation>
    </message>
    <message>
        <source>Show reliability range in diagram plane</source>
        <translation>Zuverlässigkeitsbereich in der Diagrammfläche anzeigen</translation>
    </message>
    <message>
        <source>Double-click for carrier detection:</source>
        <translation>Doppelklick zur Trägererkennung:</translation>
    </message>
    <message>
        <source>SNR:</source>
        <translation>SNR:</translation>
    </message>
    <message>
        <source>Minimum Signal to Noise Ratio</source>
        <translation>Mindest-Signal-Rausch-Abstand</translation>
    </message>
    <message>
        <source>Bandwidth:</source>
        <translation>Bandbreite:</translation>
    </message>
    <message>
        <source>Minimum signal bandwidth</source>
        <translation>Mindest-Signalbandbreite</translation>
    </message>
    <message>
        <source>99 M\Hz 999 k\Hz 999 \Hz</source>
        <translation>99 M\Hz 999 k\Hz 999 \Hz</translation>
    </message>
    <message>
        <source>Sql List</source>
        <translation>SQL-Liste</translation>
    </message>
    <message>
        <source>When choosing the measurement from the results tool:</source>
        <translation>Bei Auswahl der Messung im Ergebniswerkzeug:</translation>
    </message>
    <message>
        <source>How does the display of the SQL list with measurements change when a measurement is selected from the result tool?</source>
        <translation>Wie ändert sich die Anzeige der SQL-Liste mit Messungen, wenn im Ergebniswerkzeug eine Messung gewählt wird?</translation>
    </message>
    <message>
        <source>Collapse redudant list items and center measurement</source>
        <translation>Redundante Listeneinträge zuklappen und Messung zentrieren</translation>
    </message>
    <message>
        <source>Center measurement</source>
        <translation>Messung zentrieren</translation>
    </message>
    <message>
        <source>Ensures that the measurement is visible</source>
        <translation>Stellt sicher, dass die Messung sichtbar ist</translation>
    </message>
    <message>
        <source>Selects with up/down key the next/last measurement:</source>
        <translation>Mit den Pfeiltasten auf/ab die nächste/vorige Messung wählen:</translation>
    </message>
    <message>
        <source>When this option is activated, the selection of the next/last source node is avoided and instead the measurement behind it is selected.
Using the Shift key for the up/down keys restores normal behavior.</source>
        <translation>Ist diese Option aktiv, wird statt des nächsten/vorigen Quellknotens die dahinterliegende Messung gewählt.
Mit der Umschalttaste zu den Pfeiltasten gilt wieder das normale Verhalten.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Accept and use the new setting.</source>
        <translation>Neue Einstellung übernehmen und verwenden.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Cancel current settings</source>
        <translation>Aktuelle Einstellungen verwerfen</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Please correct value!</source>
        <translation>Bitte den Wert korrigieren!</translation>
    </message>
    <message>
        <source> pt</source>
        <translation> pt</translation>
    </message>
    <message>
        <source> dB</source>
        <translation> dB</translation>
    </message>
</context>
<context>
    <name>QModelDevices</name>
    <message>
        <source>Frequency: %1 to %2 (with gap %3 to %4)</source>
        <translation>Frequenz: %1 bis %2 (mit Lücke %3 bis %4)</translation>
    </message>
    <message>
        <source>Frequency: %1 to %2</source>
        <translation>Frequenz: %1 bis %2</translation>
    </message>
    <message>
        <source>dBm</source>
        <translation>dBm</translation>
    </message>
    <message>
        <source>Segmentation</source>
        <translation>Segmentierung</translation>
    </message>
    <message>
        <source>HDR</source>
        <translation>HDR</translation>
    </message>
    <message>
        <source>Aligned</source>
        <translation>Abgeglichen</translation>
    </message>
    <message>
        <source>Alignment old</source>
        <translation>Abgleich veraltet</translation>
    </message>
    <message>
        <source>GPS aligned</source>
        <translation>GPS-abgeglichen</translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation>Temperatur</translation>
    </message>
    <message>
        <source>, Option: </source>
        <translation>, Option: </translation>
    </message>
    <message>
        <source>(HDR)</source>
        <translation>(HDR)</translation>
    </message>
    <message>
        <source>Unknown job: %1</source>
        <translation>Unbekannter Job: %1</translation>
    </message>
    <message>
        <source>, Gain-Level %1</source>
        <translation>, Verstärkungsstufe %1</translation>
    </message>
    <message>
        <source>, Attenuator %1 dB</source>
        <translation>, Dämpfung %1 dB</translation>
    </message>
    <message>
        <source>, Insertion loss %1 dB</source>
        <translation>, Einfügedämpfung %1 dB</translation>
    </message>
    <message>
        <source>, in loop</source>
        <translation>, Dauerschleife</translation>
    </message>
    <message>
        <source>, run every %1 [s]</source>
        <translation>, Ausführung alle %1 [s]</translation>
    </message>
    <message>
        <source>, run every %1+%2 [s]</source>
        <translation>, Ausführung alle %1+%2 [s]</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Meldung</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Missing</source>
        <translation>Fehlt</translation>
    </message>
    <message>
        <source>No SDR</source>
        <translation>Kein SDR</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Repeat</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Job freezed</source>
        <translation>Job eingefroren</translation>
    </message>
    <message>
        <source>offline</source>
        <translation>getrennt</translation>
    </message>
    <message>
        <source>No data</source>
        <translation>Keine Daten</translation>
    </message>
    <message>
        <source>info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>get</source>
        <translation>lese</translation>
    </message>
    <message>
        <source>send</source>
        <translation>sende</translation>
    </message>
    <message>
        <source>connecting</source>
        <translation>verbinde</translation>
    </message>
    <message>
        <source>work</source>
        <translation>aktiv</translation>
    </message>
    <message>
        <source>No results</source>
        <translation>Keine Ergebnisse</translation>
    </message>
    <message>
        <source>Waiting for %1</source>
        <translation>Wartet auf %1</translation>
    </message>
    <message>
        <source>Paused for the job editor</source>
        <translation>Pausiert für den Job-Editor</translation>
    </message>
</context>
<context>
    <name>QModelSqlData</name>
    <message>
        <source>Nr:%1</source>
        <translation>Nr.:%1</translation>
    </message>
    <message>
        <source>yyyy-MM-dd</source>
        <translation>yyyy-MM-dd</translation>
    </message>
    <message>
        <source>yyyy-MM-dd hh</source>
        <translation>yyyy-MM-dd hh</translation>
    </message>
    <message>
        <source>yyyy-MM-dd hh:mm</source>
        <translation>yyyy-MM-dd hh:mm</translation>
    </message>
    <message>
        <source>yyyy-MM-dd hh:mm:ss</source>
        <translation>yyyy-MM-dd hh:mm:ss</translation>
    </message>
    <message>
        <source>%1x measurements</source>
        <translation>%1x Messungen</translation>
    </message>
    <message>
        <source>Location+Record+Date+Time</source>
        <translation>Standort+Aufzeichnung+Datum+Zeit</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>%1 (from %2)</source>
        <translation>%1 (ab %2)</translation>
    </message>
</context>
<context>
    <name>QOndavisBasic</name>
    <message>
        <source>Error: Settings file &apos;%1&apos; is a folder!</source>
        <translation>Fehler: Die Einstellungsdatei &apos;%1&apos; ist ein Ordner!</translation>
    </message>
    <message>
        <source>Error: Settings file &apos;%1&apos; is not a regular file!</source>
        <translation>Fehler: Die Einstellungsdatei &apos;%1&apos; ist keine gewöhnliche Datei!</translation>
    </message>
</context>
<context>
    <name>QOndavisNetCom</name>
    <message>
        <source>Error: Out of memory()!</source>
        <translation>Fehler: Kein Speicher mehr()!</translation>
    </message>
    <message>
        <source>Error: pendingConnectionAvailable()!</source>
        <translation>Fehler: pendingConnectionAvailable()!</translation>
    </message>
    <message>
        <source>Error: connected()!</source>
        <translation>Fehler: connected()!</translation>
    </message>
    <message>
        <source>Error: readyRead()!</source>
        <translation>Fehler: readyRead()!</translation>
    </message>
    <message>
        <source>Error: bytesWritten()!</source>
        <translation>Fehler: bytesWritten()!</translation>
    </message>
    <message>
        <source>Error: disconnected()!</source>
        <translation>Fehler: disconnected()!</translation>
    </message>
    <message>
        <source>Error: errorOccurred()!</source>
        <translation>Fehler: errorOccurred()!</translation>
    </message>
    <message>
        <source>Error: Out of memory error!</source>
        <translation>Fehler: Kein Speicher mehr!</translation>
    </message>
    <message>
        <source>Error: the peer took no data for %1 ms while records waited!</source>
        <translation type="vanished">Fehler: die Gegenstelle hat %1 ms lang keine Daten angenommen, während Datensätze warteten!</translation>
    </message>
    <message>
        <source>Error, can not establisch connection: &lt;%1&gt;</source>
        <translation>Fehler, Verbindung kann nicht aufgebaut werden: &lt;%1&gt;</translation>
    </message>
    <message>
        <source>Error: the peer does not read, %1 bytes are waiting!</source>
        <translation>Fehler: die Gegenstelle liest nicht, %1 Bytes warten!</translation>
    </message>
    <message>
        <source>Error: %1 received bytes are not read!</source>
        <translation>Fehler: %1 empfangene Bytes wurden nicht gelesen!</translation>
    </message>
    <message>
        <source>Error: no valid record in %1 received bytes!</source>
        <translation>Fehler: kein gültiger Datensatz in %1 empfangenen Bytes!</translation>
    </message>
    <message>
        <source>Error: the peer sent an impossible frame header!</source>
        <translation>Fehler: die Gegenstelle hat einen unmöglichen Rahmenkopf gesendet!</translation>
    </message>
    <message>
        <source>Error: no valid record in %1 examined bytes!</source>
        <translation>Fehler: kein gültiger Datensatz in %1 untersuchten Bytes!</translation>
    </message>
</context>
<context>
    <name>QSimpleToken</name>
    <message>
        <source>Trace ring %1 is not used: %2</source>
        <translation>Trace-Ring %1 wird nicht benutzt: %2</translation>
    </message>
    <message>
        <source>Trace ring %1 was replaced by a new one: %2</source>
        <translation>Trace-Ring %1 wurde durch einen neuen ersetzt: %2</translation>
    </message>
</context>
<context>
    <name>QSqlSearchThread</name>
    <message>
        <source>Error: Can not create internal resources&apos;!</source>
        <translation>Fehler: Interne Ressourcen können nicht angelegt werden&apos;!</translation>
    </message>
    <message>
        <source>Error: Can not start thread&apos;!</source>
        <translation>Fehler: Thread kann nicht gestartet werden&apos;!</translation>
    </message>
    <message>
        <source>Error while searching: %1</source>
        <translation>Fehler bei der Suche: %1</translation>
    </message>
    <message>
        <source>No SQL-DB open!</source>
        <translation>Keine SQL-DB geöffnet!</translation>
    </message>
    <message>
        <source>I cannot find any further measurements...</source>
        <translation>Es wurden keine weiteren Messungen gefunden...</translation>
    </message>
    <message>
        <source>Message data corrupt!</source>
        <translation>Meldungsdaten beschädigt!</translation>
    </message>
</context>
<context>
    <name>QTcpClientEx</name>
    <message>
        <source>&lt;%1&gt; is not a valid address, need to start with &lt;TCPSERVER:&gt;</source>
        <translation>&lt;%1&gt; ist keine gültige Adresse, sie muss mit &lt;TCPSERVER:&gt; beginnen</translation>
    </message>
    <message>
        <source>&lt;%1&gt; is not a valid address, need to start with &lt;TCP:&gt;</source>
        <translation>&lt;%1&gt; ist keine gültige Adresse, sie muss mit &lt;TCP:&gt; beginnen</translation>
    </message>
    <message>
        <source>Can not find port information!</source>
        <translation>Keine Portangabe gefunden!</translation>
    </message>
    <message>
        <source>Port %1 is not in valid range 1 to 65535!</source>
        <translation>Port %1 liegt nicht im gültigen Bereich 1 bis 65535!</translation>
    </message>
</context>
<context>
    <name>QTcpServerEx</name>
    <message>
        <source>Can not set bind address!</source>
        <translation>Bindeadresse kann nicht gesetzt werden!</translation>
    </message>
</context>
<context>
    <name>QWidgetDevice</name>
    <message>
        <source> New location</source>
        <translation> Neuer Standort</translation>
    </message>
    <message>
        <source>Add new location</source>
        <translation>Neuen Standort hinzufügen</translation>
    </message>
    <message>
        <source> Update all</source>
        <translation> Abfragen</translation>
    </message>
    <message>
        <source>Update all location in the list</source>
        <translation>Alle Standorte der Liste aktualisieren</translation>
    </message>
    <message>
        <source> Clear all errors</source>
        <translation> Alle quittieren</translation>
    </message>
    <message>
        <source>Clears error messages from all locations</source>
        <translation>Löscht die Fehlermeldungen aller Standorte</translation>
    </message>
    <message>
        <source> Connect</source>
        <translation> Verbinden</translation>
    </message>
    <message>
        <source>Start connection to view measured values</source>
        <translation>Verbindung zur Anzeige der Messwerte starten</translation>
    </message>
    <message>
        <source> Clear error</source>
        <translation> Fehler quittieren</translation>
    </message>
    <message>
        <source>Clear last error message</source>
        <translation>Letzte Fehlermeldung löschen</translation>
    </message>
    <message>
        <source> Change IP</source>
        <translation> IP ändern</translation>
    </message>
    <message>
        <source>Change location IP address </source>
        <translation>IP-Adresse des Standorts ändern </translation>
    </message>
    <message>
        <source> Delete location</source>
        <translation> Standort löschen</translation>
    </message>
    <message>
        <source>Delete location</source>
        <translation>Standort löschen</translation>
    </message>
    <message>
        <source> Edit location</source>
        <translation> Bearbeiten</translation>
    </message>
    <message>
        <source>Edit location configuration</source>
        <translation>Konfiguration des Standorts bearbeiten</translation>
    </message>
    <message>
        <source> Delete SDR</source>
        <translation> SDR löschen</translation>
    </message>
    <message>
        <source>Delete unused SDR</source>
        <translation>Unbenutzten SDR löschen</translation>
    </message>
    <message>
        <source> New Job</source>
        <translation> Neuer Job</translation>
    </message>
    <message>
        <source>Add new Job to SDR</source>
        <translation>Dem SDR einen neuen Job hinzufügen</translation>
    </message>
    <message>
        <source> Edit Job</source>
        <translation> Bearbeiten</translation>
    </message>
    <message>
        <source>Edit Job configuration</source>
        <translation>Jobkonfiguration bearbeiten</translation>
    </message>
    <message>
        <source> Stop/Start</source>
        <translation> Stopp/Start</translation>
    </message>
    <message>
        <source>Freeze or resume Job</source>
        <translation>Job einfrieren oder fortsetzen</translation>
    </message>
    <message>
        <source> Delete Job</source>
        <translation> Löschen</translation>
    </message>
    <message>
        <source>Delete Job</source>
        <translation>Job löschen</translation>
    </message>
    <message>
        <source> Play</source>
        <translation> Abspielen</translation>
    </message>
    <message>
        <source>Start/Stop SQL replay</source>
        <translation>SQL-Wiedergabe starten/stoppen</translation>
    </message>
    <message>
        <source>10 seconds</source>
        <translation>10 Sekunden</translation>
    </message>
    <message>
        <source>30 seconds</source>
        <translation>30 Sekunden</translation>
    </message>
    <message>
        <source>60 seconds</source>
        <translation>60 Sekunden</translation>
    </message>
    <message>
        <source> 5 minutes</source>
        <translation> 5 Minuten</translation>
    </message>
    <message>
        <source>10 minutes</source>
        <translation>10 Minuten</translation>
    </message>
    <message>
        <source>Repeat</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Repeat selected time.</source>
        <translation>Gewählte Zeit wiederholen.</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Überspringen</translation>
    </message>
    <message>
        <source>Skip selected time.</source>
        <translation>Gewählte Zeit überspringen.</translation>
    </message>
    <message>
        <source> -&gt; List</source>
        <translation> -&gt; Liste</translation>
    </message>
    <message>
        <source>Jump to SQL list.</source>
        <translation>Zur SQL-Liste springen.</translation>
    </message>
    <message>
        <source>Search in list...</source>
        <translation>In der Liste suchen...</translation>
    </message>
    <message>
        <source>Show help</source>
        <translation>Hilfe anzeigen</translation>
    </message>
    <message>
        <source> Disconnect</source>
        <translation> Trennen</translation>
    </message>
    <message>
        <source> Stop</source>
        <translation> Stopp</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>If the SDR is connected to this computer, the default settings are &lt;b&gt;OK&lt;b&gt;.</source>
        <translation>Ist der SDR an diesen Rechner angeschlossen, sind die Standardeinstellungen &lt;b&gt;OK&lt;b&gt;.</translation>
    </message>
    <message>
        <source>IP address for location</source>
        <translation>IP-Adresse des Standorts</translation>
    </message>
    <message>
        <source>IP address of the location</source>
        <translation>IP-Adresse des Standorts</translation>
    </message>
    <message>
        <source>Do you want delete the location &apos;%1&apos;?</source>
        <translation>Soll der Standort &apos;%1&apos; gelöscht werden?</translation>
    </message>
    <message>
        <source>Delete SDR</source>
        <translation>SDR löschen</translation>
    </message>
    <message>
        <source>Do you want delete the SDR &apos;%1&apos;?</source>
        <translation>Soll der SDR &apos;%1&apos; gelöscht werden?</translation>
    </message>
    <message>
        <source>Do you want delete the job &apos;%1&apos; on SDR &apos;%2&apos;?</source>
        <translation>Soll der Job &apos;%1&apos; auf dem SDR &apos;%2&apos; gelöscht werden?</translation>
    </message>
    <message>
        <source>New location</source>
        <translation>Neuer Standort</translation>
    </message>
    <message>
        <source>&lt;b&gt;Welcome to %1&lt;/b&gt;&lt;br&gt;A new location had to be created for configuration and control purposes.&lt;br&gt;For that use the &lt;b&gt;%2&lt;/b&gt; button.</source>
        <translation>&lt;b&gt;Willkommen bei %1&lt;/b&gt;&lt;br&gt;Zur Konfiguration und Steuerung muss ein neuer Standort angelegt werden.&lt;br&gt;Verwenden Sie dazu die Schaltfläche &lt;b&gt;%2&lt;/b&gt;.</translation>
    </message>
    <message>
        <source> Edit Location</source>
        <translation> Bearbeiten</translation>
    </message>
    <message>
        <source>The location is not configured yet.&lt;br&gt;For that use the &apos;&lt;b&gt;%1&lt;/b&gt;&apos; button.&lt;br&gt;At least change the name &apos;%2&apos;.</source>
        <translation>Der Standort ist noch nicht konfiguriert.&lt;br&gt;Verwenden Sie dazu die Schaltfläche &apos;&lt;b&gt;%1&lt;/b&gt;&apos;.&lt;br&gt;Ändern Sie mindestens den Namen &apos;%2&apos;.</translation>
    </message>
    <message>
        <source>The location is not configured yet.&lt;br&gt;For that &lt;b&gt;select&lt;/b&gt; this location and than use the &apos;%1&apos; button.&lt;br&gt;At least change the name &apos;%2&apos;.</source>
        <translation>Der Standort ist noch nicht konfiguriert.&lt;br&gt;Dazu diesen Standort &lt;b&gt;auswählen&lt;/b&gt; und dann die Schaltfläche &apos;%1&apos; verwenden.&lt;br&gt;Ändern Sie mindestens den Namen &apos;%2&apos;.</translation>
    </message>
    <message>
        <source>No SDRs are present.&lt;br&gt;Please &lt;b&gt;connect&lt;/b&gt; an SDR to the location.&lt;br&gt;You can do this by plugging in a USB SDR&lt;br&gt;or adding an IP-based SDR under &apos;%1&apos;.</source>
        <translation>Es sind keine SDRs vorhanden.&lt;br&gt;Bitte einen SDR mit dem Standort &lt;b&gt;verbinden&lt;/b&gt;.&lt;br&gt;Dazu einen USB-SDR anstecken&lt;br&gt;oder einen IP-basierten SDR unter &apos;%1&apos; hinzufügen.</translation>
    </message>
    <message>
        <source>No Jobs are defined.&lt;br&gt;For that use the &apos;&lt;b&gt;%1&lt;/b&gt;&apos; button.</source>
        <translation>Es sind keine Jobs festgelegt.&lt;br&gt;Verwenden Sie dazu die Schaltfläche &apos;&lt;b&gt;%1&lt;/b&gt;&apos;.</translation>
    </message>
    <message>
        <source>No Jobs are defined.&lt;br&gt;For that &lt;b&gt;select&lt;/b&gt; the SDR and use the &apos;&lt;b&gt;%1&lt;b&gt;&apos; button.</source>
        <translation>Es sind keine Jobs festgelegt.&lt;br&gt;Dazu den SDR &lt;b&gt;auswählen&lt;/b&gt; und die Schaltfläche &apos;&lt;b&gt;%1&lt;b&gt;&apos; verwenden.</translation>
    </message>
</context>
<context>
    <name>QWidgetEditJob</name>
    <message>
        <source>Preset</source>
        <translation>Voreinstellung</translation>
    </message>
    <message>
        <source>Save Preset</source>
        <translation>Voreinstellung speichern</translation>
    </message>
    <message>
        <source>Save current setting as preset</source>
        <translation>Aktuelle Einstellung als Voreinstellung speichern</translation>
    </message>
    <message>
        <source>Delete Preset</source>
        <translation>Voreinstellung löschen</translation>
    </message>
    <message>
        <source>Delete selected preset</source>
        <translation>Gewählte Voreinstellung löschen</translation>
    </message>
    <message>
        <source>BW: 1 MHz</source>
        <translation>BW: 1 MHz</translation>
    </message>
    <message>
        <source>BW: 5 MHz</source>
        <translation>BW: 5 MHz</translation>
    </message>
    <message>
        <source>BW: User defined</source>
        <translation>BW: benutzerdefiniert</translation>
    </message>
    <message>
        <source>Bandwidth</source>
        <translation>Bandbreite</translation>
    </message>
    <message>
        <source>FFT: 100Hz</source>
        <translation>FFT: 100Hz</translation>
    </message>
    <message>
        <source>FFT: 200 Hz</source>
        <translation>FFT: 200 Hz</translation>
    </message>
    <message>
        <source>FFT: 3125</source>
        <translation>FFT: 3125</translation>
    </message>
    <message>
        <source>FFT: 6250</source>
        <translation>FFT: 6250</translation>
    </message>
    <message>
        <source>Spectrum Bandwidth resolution</source>
        <translation>Bandbreitenauflösung des Spektrums</translation>
    </message>
    <message>
        <source>Step back</source>
        <translation>Schritt zurück</translation>
    </message>
    <message>
        <source>Center frequency</source>
        <translation>Mittenfrequenz</translation>
    </message>
    <message>
        <source>MHz</source>
        <translation>MHz</translation>
    </message>
    <message>
        <source>Step forward</source>
        <translation>Schritt vor</translation>
    </message>
    <message>
        <source>Gain:</source>
        <translation>Verst.:</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>10</source>
        <translation>10</translation>
    </message>
    <message>
        <source>20</source>
        <translation>20</translation>
    </message>
    <message>
        <source>28</source>
        <translation>28</translation>
    </message>
    <message>
        <source>Gain level</source>
        <translation>Verstärkungsstufe</translation>
    </message>
    <message>
        <source>Attn:</source>
        <translation>Dämpf.:</translation>
    </message>
    <message>
        <source>30</source>
        <translation>30</translation>
    </message>
    <message>
        <source>Attenuator</source>
        <translation>Dämpfungsglied</translation>
    </message>
    <message>
        <source>View reliability range</source>
        <translation>Zuverlässigkeitsbereich anzeigen</translation>
    </message>
    <message>
        <source>Show reliability range in diagram plane</source>
        <translation>Zuverlässigkeitsbereich in der Diagrammfläche anzeigen</translation>
    </message>
    <message>
        <source>HDR mode</source>
        <translation>HDR-Modus</translation>
    </message>
    <message>
        <source>Use HDR mode</source>
        <translation>HDR-Modus verwenden</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Extra settings</source>
        <translation>Zusätzliche Einstellungen</translation>
    </message>
    <message>
        <source>?</source>
        <translation>?</translation>
    </message>
    <message>
        <source>Show help</source>
        <translation>Hilfe anzeigen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Discard current settings</source>
        <translation>Aktuelle Einstellungen verwerfen</translation>
    </message>
    <message>
        <source>Save Job</source>
        <translation>Job speichern</translation>
    </message>
    <message>
        <source>Save current settings</source>
        <translation>Aktuelle Einstellungen speichern</translation>
    </message>
    <message>
        <source>%1</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>%1 dB</source>
        <translation>%1 dB</translation>
    </message>
    <message>
        <source>Specify the name here...</source>
        <translation>Namen hier eingeben...</translation>
    </message>
    <message>
        <source>*</source>
        <translation>*</translation>
    </message>
    <message>
        <source>* (=%1)</source>
        <translation>* (=%1)</translation>
    </message>
    <message>
        <source>Record name</source>
        <translation>Aufzeichnungsname</translation>
    </message>
    <message>
        <source>Enter record name</source>
        <translation>Aufzeichnungsnamen eingeben</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Set the new Job data.&lt;br&gt;1) Center frequency&lt;br&gt;2) Bandwidth&lt;br&gt;3) FFT resultion&lt;br&gt;4) Gain level or attenuation&lt;br&gt;Final use &apos;&lt;b&gt;%1&lt;/b&gt;&apos; button for saving.</source>
        <translation>Neue Jobdaten festlegen.&lt;br&gt;1) Mittenfrequenz&lt;br&gt;2) Bandbreite&lt;br&gt;3) FFT-Auflösung&lt;br&gt;4) Verstärkungsstufe oder Dämpfung&lt;br&gt;Zum Speichern abschließend die Schaltfläche &apos;&lt;b&gt;%1&lt;/b&gt;&apos; verwenden.</translation>
    </message>
    <message>
        <source>%1 Hz</source>
        <translation>%1 Hz</translation>
    </message>
    <message>
        <source>Error in Spectral resolution</source>
        <translation>Fehler in der spektralen Auflösung</translation>
    </message>
    <message>
        <source>Invalid Bandwidth</source>
        <translation>Ungültige Bandbreite</translation>
    </message>
    <message>
        <source>Invalid center frequency!
%1 to %2</source>
        <translation>Ungültige Mittenfrequenz!
%1 bis %2</translation>
    </message>
    <message>
        <source>Invalid gain!</source>
        <translation>Ungültige Verstärkung!</translation>
    </message>
    <message>
        <source>Gain not in range</source>
        <translation>Verstärkung außerhalb des Bereichs</translation>
    </message>
    <message>
        <source>Invalid attenuation value!</source>
        <translation>Ungültiger Dämpfungswert!</translation>
    </message>
    <message>
        <source>Value of the attenuator not in the range!</source>
        <translation>Wert des Dämpfungsglieds außerhalb des Bereichs!</translation>
    </message>
    <message>
        <source>Ratio of bandwidth to FFT
Measurement points: %1 (%2-%3)</source>
        <translation>Verhältnis von Bandbreite zu FFT
Messpunkte: %1 (%2-%3)</translation>
    </message>
    <message>
        <source>Measurement points: %1</source>
        <translation>Messpunkte: %1</translation>
    </message>
    <message>
        <source>SDR bandwidth: %1</source>
        <translation>SDR-Bandbreite: %1</translation>
    </message>
    <message>
        <source>Segmentation %1, Time: %2 ms</source>
        <translation>Segmentierung %1, Zeit: %2 ms</translation>
    </message>
    <message>
        <source>Unknown FFT
FFT Resolution: %1</source>
        <translation>Unbekannte FFT
FFT-Auflösung: %1</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Recording of %1 is paused while the editor is open.</source>
        <translation>Die Aufzeichnung von %1 pausiert, solange der Editor offen ist.</translation>
    </message>
    <message>
        <source>its location is no longer listed</source>
        <translation>sein Standort ist nicht mehr aufgeführt</translation>
    </message>
    <message>
        <source>The recorder refuses to measure these settings.</source>
        <translation>Der Rekorder lehnt es ab, mit diesen Einstellungen zu messen.</translation>
    </message>
</context>
<context>
    <name>QWidgetSearch</name>
    <message>
        <source>Update</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Make line around measurement</source>
        <translation>Linie um die Messung legen</translation>
    </message>
    <message>
        <source>Create new</source>
        <translation>Neu anlegen</translation>
    </message>
    <message>
        <source>Makes new tolreance line from current spectrum.</source>
        <translation>Legt aus dem aktuellen Spektrum eine neue Toleranzlinie an.</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>Maximieren</translation>
    </message>
    <message>
        <source>Changes current tolerance line with maximizes. Supports selected range update.</source>
        <translation>Ändert die aktuelle Toleranzlinie mit den Maxima. Unterstützt die Aktualisierung des gewählten Bereichs.</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimieren</translation>
    </message>
    <message>
        <source>Changes current tolerance line with minimizes. Supports selected range update.</source>
        <translation>Ändert die aktuelle Toleranzlinie mit den Minima. Unterstützt die Aktualisierung des gewählten Bereichs.</translation>
    </message>
    <message>
        <source>Event</source>
        <translation>Ereignis</translation>
    </message>
    <message>
        <source>Save Event</source>
        <translation>Ereignis speichern</translation>
    </message>
    <message>
        <source>Save current setting as Event</source>
        <translation>Aktuelle Einstellung als Ereignis speichern</translation>
    </message>
    <message>
        <source>Delete Event</source>
        <translation>Ereignis löschen</translation>
    </message>
    <message>
        <source>Delete selected Event</source>
        <translation>Gewähltes Ereignis löschen</translation>
    </message>
    <message>
        <source>&gt;</source>
        <translation>&gt;</translation>
    </message>
    <message>
        <source>Searchs forward</source>
        <translation>Sucht vorwärts</translation>
    </message>
    <message>
        <source>&lt;</source>
        <translation>&lt;</translation>
    </message>
    <message>
        <source>Searchs backward</source>
        <translation>Sucht rückwärts</translation>
    </message>
    <message>
        <source>Stop searching</source>
        <translation>Suche anhalten</translation>
    </message>
    <message>
        <source>Stops searching in SQL database</source>
        <translation>Hält die Suche in der SQL-Datenbank an</translation>
    </message>
    <message>
        <source>Upper tolerance range:</source>
        <translation>Oberer Toleranzbereich:</translation>
    </message>
    <message>
        <source>Defines limit for upper tolerance range.</source>
        <translation>Legt die Grenze des oberen Toleranzbereichs fest.</translation>
    </message>
    <message>
        <source>dB</source>
        <translation>dB</translation>
    </message>
    <message>
        <source>Upper level tolerance before violation of the search criterion in dB</source>
        <translation>Obere Pegeltoleranz bis zur Verletzung des Suchkriteriums in dB</translation>
    </message>
    <message>
        <source>Hz</source>
        <translation>Hz</translation>
    </message>
    <message>
        <source>Upper level tolerance before violation of the search criterion in Hz</source>
        <translation>Obere Pegeltoleranz bis zur Verletzung des Suchkriteriums in Hz</translation>
    </message>
    <message>
        <source>Avoids small steps in X direction for upper level tolerance.</source>
        <translation>Vermeidet kleine Schritte in X-Richtung bei der oberen Pegeltoleranz.</translation>
    </message>
    <message>
        <source>Lower tolerance range:</source>
        <translation>Unterer Toleranzbereich:</translation>
    </message>
    <message>
        <source>Defines limit for lower tolerance range.</source>
        <translation>Legt die Grenze des unteren Toleranzbereichs fest.</translation>
    </message>
    <message>
        <source>Lower level tolerance before violation of the search criterion in dB</source>
        <translation>Untere Pegeltoleranz bis zur Verletzung des Suchkriteriums in dB</translation>
    </message>
    <message>
        <source>Lower level tolerance before violation of the search criterion in Hz</source>
        <translation>Untere Pegeltoleranz bis zur Verletzung des Suchkriteriums in Hz</translation>
    </message>
    <message>
        <source>Avoids small steps in X direction for lower level tolerance.</source>
        <translation>Vermeidet kleine Schritte in X-Richtung bei der unteren Pegeltoleranz.</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Ends searching dialogue</source>
        <translation>Beendet den Suchdialog</translation>
    </message>
    <message>
        <source>Y=</source>
        <translation>Y=</translation>
    </message>
    <message>
        <source>X=</source>
        <translation>X=</translation>
    </message>
    <message>
        <source>Misalign=</source>
        <translation>Versatz=</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Can not add event:
%1</source>
        <translation>Ereignis kann nicht hinzugefügt werden:
%1</translation>
    </message>
    <message>
        <source>Delete Event...</source>
        <translation>Ereignis löschen...</translation>
    </message>
    <message>
        <source>Delete event &lt;%1&gt;?</source>
        <translation>Ereignis &lt;%1&gt; löschen?</translation>
    </message>
    <message>
        <source>Can not delete event:
%1</source>
        <translation>Ereignis kann nicht gelöscht werden:
%1</translation>
    </message>
</context>
<context>
    <name>RecordCfgRules</name>
    <message>
        <source>%1 measurement points, allowed are %2 to %3</source>
        <translation>%1 Messpunkte, erlaubt sind %2 bis %3</translation>
    </message>
    <message>
        <source>unknown detector %1</source>
        <translation>unbekannter Detektor %1</translation>
    </message>
    <message>
        <source>frequency outside 0 Hz to 1 THz</source>
        <translation>Frequenz außerhalb von 0 Hz bis 1 THz</translation>
    </message>
    <message>
        <source>stop frequency not above the start frequency</source>
        <translation>Stoppfrequenz nicht über der Startfrequenz</translation>
    </message>
    <message>
        <source>no bins per point</source>
        <translation>keine Bins pro Punkt</translation>
    </message>
    <message>
        <source>no span</source>
        <translation>keine Spanne</translation>
    </message>
    <message>
        <source>no measurement points</source>
        <translation>keine Messpunkte</translation>
    </message>
    <message>
        <source>no detector</source>
        <translation>kein Detektor</translation>
    </message>
    <message>
        <source>time limit of %1 ms, allowed are 0 to %2 ms</source>
        <translation>Zeitgrenze von %1 ms, erlaubt sind 0 bis %2 ms</translation>
    </message>
    <message>
        <source>period of %1 ms, allowed are %2 to %3 ms</source>
        <translation>Periode von %1 ms, erlaubt sind %2 bis %3 ms</translation>
    </message>
    <message>
        <source>offset of %1 ms, allowed are 0 to %2 ms</source>
        <translation>Versatz von %1 ms, erlaubt sind 0 bis %2 ms</translation>
    </message>
</context>
<context>
    <name>SqlReadWaiting</name>
    <message>
        <source>SQL-DB is busy (locked by another program), waiting</source>
        <translation>SQL-DB ist belegt (von einem anderen Programm gesperrt), warte</translation>
    </message>
</context>
<context>
    <name>UploadCheck</name>
    <message>
        <source>can not check the file (%1)</source>
        <translation>die Datei kann nicht geprüft werden (%1)</translation>
    </message>
    <message>
        <source>not a device configuration (%1)</source>
        <translation>keine Gerätekonfiguration (%1)</translation>
    </message>
    <message>
        <source>the header names no location</source>
        <translation>der Kopf nennt keinen Standort</translation>
    </message>
    <message>
        <source>a second header inside the file</source>
        <translation>ein zweiter Kopf in der Datei</translation>
    </message>
    <message>
        <source>job &apos;%1&apos;: %2</source>
        <translation>Job &apos;%1&apos;: %2</translation>
    </message>
    <message>
        <source>the file can not be read to its end (%1)</source>
        <translation>die Datei kann nicht bis zu ihrem Ende gelesen werden (%1)</translation>
    </message>
    <message>
        <source>not a settings file</source>
        <translation type="vanished">keine Einstellungsdatei</translation>
    </message>
    <message>
        <source>unexpected data (%1) in the file</source>
        <translation>unerwartete Daten (%1) in der Datei</translation>
    </message>
    <message>
        <source>job &apos;%1&apos;: the receiver&apos;s driver refuses it: %2</source>
        <translation>Job &apos;%1&apos;: der Treiber des Empfängers lehnt ihn ab: %2</translation>
    </message>
    <message>
        <source>Error: The server can not listen on &apos;%1&apos; (%2)!</source>
        <translation>Fehler: Der Server kann nicht auf &apos;%1&apos; lauschen (%2)!</translation>
    </message>
    <message>
        <source>Error: &apos;RecordPath&apos; &apos;%1&apos; does not exist!</source>
        <translation>Fehler: &apos;RecordPath&apos; &apos;%1&apos; existiert nicht!</translation>
    </message>
    <message>
        <source>Error: &apos;RecordPath&apos; &apos;%1&apos; is not a folder!</source>
        <translation>Fehler: &apos;RecordPath&apos; &apos;%1&apos; ist kein Ordner!</translation>
    </message>
    <message>
        <source>Error: No file can be written into &apos;RecordPath&apos; &apos;%1&apos; (%2)!</source>
        <translation>Fehler: In &apos;RecordPath&apos; &apos;%1&apos; kann keine Datei geschrieben werden (%2)!</translation>
    </message>
    <message>
        <source>Error: &apos;RecordPath&apos; &apos;%1&apos; has no room for a new file (%2: %3)!</source>
        <translation>Fehler: &apos;RecordPath&apos; &apos;%1&apos; hat keinen Platz für eine neue Datei (%2: %3)!</translation>
    </message>
    <message>
        <source>Error: &apos;MinDiskSpace&apos; is %1: %2 free and %3 in %4 files are not enough!</source>
        <translation type="vanished">Fehler: &apos;MinDiskSpace&apos; ist %1: %2 frei und %3 in %4 Dateien reichen nicht!</translation>
    </message>
    <message>
        <source>only %1 could be written</source>
        <translation>nur %1 konnten geschrieben werden</translation>
    </message>
    <message numerus="yes">
        <source>Error: &apos;MinDiskSpace&apos; is %1: %2 free, %3 in deletable files (%n): not enough!</source>
        <translation>
            <numerusform>Fehler: &apos;MinDiskSpace&apos; ist %1: %2 frei, %3 in %n löschbaren Datei: nicht genug!</numerusform>
            <numerusform>Fehler: &apos;MinDiskSpace&apos; ist %1: %2 frei, %3 in %n löschbaren Dateien: nicht genug!</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>%1: Error no SDR driver found...</source>
        <translation>%1: Fehler, kein SDR-Treiber gefunden...</translation>
    </message>
    <message>
        <source>%1: Error an instance is already running...</source>
        <translation>%1: Fehler, eine Instanz läuft bereits...</translation>
    </message>
    <message>
        <source>%1: Error can not start scheduler...</source>
        <translation>%1: Fehler, der Scheduler kann nicht gestartet werden...</translation>
    </message>
    <message>
        <source>Internal error!</source>
        <translation>Interner Fehler!</translation>
    </message>
    <message>
        <source>Error %1</source>
        <translation>Fehler %1</translation>
    </message>
    <message>
        <source>%1: Out of memory...</source>
        <translation>%1: Kein Speicher mehr...</translation>
    </message>
    <message>
        <source>%1: bye, bye...</source>
        <translation>%1: Tschüss...</translation>
    </message>
    <message>
        <source>Error an instance is already running...</source>
        <translation>Fehler, eine Instanz läuft bereits...</translation>
    </message>
    <message>
        <source>Error...</source>
        <translation>Fehler...</translation>
    </message>
    <message>
        <source>%1 cannot start: its diagrams draw with OpenGL, which this display (%2) does not offer.</source>
        <translation>%1 kann nicht starten: Seine Diagramme werden mit OpenGL gezeichnet, das diese Anzeige (%2) nicht bietet.</translation>
    </message>
    <message>
        <source>%1 cannot start</source>
        <translation>%1 kann nicht starten</translation>
    </message>
</context>
</TS>
