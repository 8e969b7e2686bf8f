<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CAlignmentFile</name>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gain out of range</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frequency out of range</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sample frequency out of range</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No align table for device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No data-set for selected path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Array size to small</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dataset-Pointer is Null</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DataEntry-Pointer is Null</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Parametername Mismatch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Internal Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sdrtype Missmatched</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version Missmatched</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File CRC check failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dataset has no Power-Levels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dataset has no Noise-Levels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AlignTable has the wrong DataType</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AlignTable has the wrong SdrType</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dataset has the wrong DataType</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dataset has the wrong SdrType</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cant load CSV-File completly, the CSV-File is to big</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aligntable-List is emptpy, nothing to save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error &lt;%1&gt;</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CAppTranslation</name>
    <message>
        <source>en</source>
        <translation>en</translation>
    </message>
</context>
<context>
    <name>CCardevoEvent</name>
    <message>
        <source>yyyy-MM-dd hh:mm:ss</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>At %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>From %1 to %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>hh:mm:ss</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Temperature: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, number %1 (%2[ms])</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, level %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, Avg/Min/Max: %1/%2/%3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ଌ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GPS signal lost: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, number %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, level %1 dB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, Avg/Min/Max: %1/%2/%3dB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Background noise: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Power level: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SNR level: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>,CH: level %1 dB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>,CH: Avg/Min/Max: %1/%2/%3dB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>,LEFT: diff %1 dB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>,LEFT: diff Avg/Min/Max: %1/%2/%3dB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>,RIGHT: diff %1 dB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>,RIGHT: diff Avg/Min/Max: %1/%2/%3dB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Peaks: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, scans: %1x</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, max peaks per scan: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, peak: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, most significant peak: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1db center %2 bandwidth: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, top RSSI peak: %1db center %2 bandwidth: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, top bandwidth peak: %1db center %2 bandwidth: %3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CCardevoFileFormat</name>
    <message>
        <source>Can not write data: Error in data value!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not write data: Error unsupported data!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not write data: %1!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not write data: Write to disk failed!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not write data: File not open!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not open File: Out of memory!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not open File: File open failed!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not open File: %1!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not open File: No supported fileformat!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not read data: File not open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not read data: Read from disk failed!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not read data: Error unsupported data!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not read data: Corrupt or undecrypted data!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not read data: No new data yet!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not read data: End of File (EOF)!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Option: is not supported!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Option: Compression is not supported!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CDlgMeasurementTool_Range</name>
    <message>
        <source>1m</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 minute</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>5m</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>5 minutes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>10m</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>10 minutes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>30m</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1h</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>one hour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>6h</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>six hours</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>12h</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>twelf hours</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>24h</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>one day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;-1d</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 day back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;-1h</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 hor back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;-30m</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>30 minutes back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;-10m</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>10 minutes back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;-1m</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 minute back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1m -&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 minute forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>10m -&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>10 minutes forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>30m -&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>30 minutes forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1h -&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 hor forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1d -&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 day forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Range is invalid!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start time is invalid!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start frequency is invalid!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop frequency is invalid!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start frequency not in allowed range!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop frequency not in allowed range!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Equal frequency!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Center-frequency is invalid!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Center-frequency not in allowed range!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Range is null!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Action Start frequency</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Action Stop frequency</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Step size of spin buttons</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record range</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set full record frequency range</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set selected record frequency range</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start frequency</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop frequency</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Center frequency</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time range hh:mm:ss</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Range in hours:minutes (hh:mm:ss)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start data &amp; time YYYY-MM-DD hh:mm:ss</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start date time (YYYY-MM-DD hh:mm:ss)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yyyy-MM-dd hh:mm:ss</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start to generate new summary</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CDlgNetworkAddress</name>
    <message>
        <source>IP Address:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IPv4: NNN.NNN.NNN.NNN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IPv6: NNNN:NNNN:NNNN:NNNN:NNNN:NNNN:NNNN:NNNN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>or short cuts...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose Network Adapter:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP Type:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IPv4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use IPv4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IPv6</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use IPv6</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Protocol:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UDP (Unicast)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UDP unicast connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UDP (Multicast)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UDP multicast connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TCP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TCP connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>KVT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>KVT streaming</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port (1...65535)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bind interface</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Receive/send on given network interface</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose network interface</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full Address:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use new settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit dialogue</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CDrawSpectrumXy</name>
    <message>
        <source>%1
Bandwidth: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 to %2 %4 = %3 dB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>dBm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>dB</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CDrawXy</name>
    <message>
        <source>%1 to %2
%3 [%4]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 to %2 %4 = %3 dB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>dBm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>dB</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CLocalSettings</name>
    <message>
        <source>Error: &apos;%1&apos; not defined or wrong!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: Can not create internal resources!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: Misformatted file! (eStatus: %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: &apos;LocationName&apos; not defined or wrong!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: &apos;SearchTimeOut&apos; not defined or wrong!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: &apos;SearchInterval&apos; not defined or wrong!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: &apos;SdrCount&apos; not defined or wrong!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: &apos;RecordPath&apos; not defined or wrong!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: &apos;MaxAge&apos; not defined or wrong!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: &apos;MinDiskSpace&apos; not defined or wrong!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: &apos;ServerAddress&apos; not defined or wrong!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: Can not write file! (eStatus: %1)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CMainWindow</name>
    <message>
        <source> (technical preview </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;x64 version&gt;
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ondavis</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not open user guide!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do not know how to load file:
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose SQLite database filename</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SQLite (*.%1);;All (*.*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not open SQL-DB: SQLite file does not exist!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SQLite DB exists already!
Should it be overwritten?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not delete SQLite file!
&lt;%1&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select the file name(s) of the measurement</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MF (*.%1);;All (*.*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No SQL-DB open!
Do you want create local one?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load error: Out of memory!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file (%1) cannot be loaded!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No SQL-DB open!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open settings file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings files (*.ini);;All (*.*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not open file!
&lt;%1&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error while loading!
&lt;%1&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text editor: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device list (the recorders to connect to)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The settings file changes:
%1
Take these from the file?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save settings file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not save file:
&lt;%1&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The device is connected to an SQL database!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select alignment file for sending</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AlignFile (*.ad);;All (*.*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The maximum file size has been exceeded (1 MB)!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error sending rejected!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose CSV file for export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV (*.csv);;All (*.*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tool Box</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Measure Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>General Device options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device commands</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SDR/Job commands</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Searching in list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Analyse tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Job</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fast access to times</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Result detail tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Recordings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Measurement</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect SQL-DB...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open a SQL-DB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create local SQL-DB...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create local SQLite database</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import Measure File...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import data to SQL-DB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load Recent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close SQL-DB...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close SQL-DB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Settings dialogue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load Settings...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load Settings from file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Settings...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Settings to file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New location...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adds new location to list.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update status of all locations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connects to all locations and polls the status.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear error status of all location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connects to all locations and clear errors.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selected Location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connects to selected and polls the status.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear errors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connects to selected and clear errors.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch permanent connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Starts/ends a permanent connection for retrieving measured values.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change destination IP...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Changes the IP address of the location to establish a connection.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit configuration...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edits the location configuration.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Location...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deletes the location from the list.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send alignment table...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sends new SDR alignment table.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selected SDR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add new Job...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adds a new Job to the SDR, editing settings are opened.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete SDR...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deletes the missing SDR.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selected Job</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Job...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edits the current Job configuration.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start/Stop Job</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Starts or stops the current Job.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Job...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deletes the current Job.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Measurement</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Freeze/Resume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Freeze or resume the realtime view.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear cache</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clears the 60-second cache of the real-time view.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set displayed RSSI range...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set the displayed RSSI range.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finds measurements, prepare events.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export to CSV...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export spectrum to CSV file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lower Display Selection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows no additional view</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Does not show any additional view.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows WaterFall</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows the waterfall diagram.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows RSSI over Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows RSSI over time.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spectrum Peak Finder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Peak Finder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enables/Disables peak finder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Peak Finder min SNR...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sets needed SNR for a peak finder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Peak Finder min Bandwidth...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sets needed Bandwidth for a peak finder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spectrum Min/Max hold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Min/Max hold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enables/Disables min/max hold view.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Min/Max used Time...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sets the time for Min/Max hold.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spectrum Average</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Average spectrum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enables/Disables the average spectrum view.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Average spectrum used Time...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sets the time for Average Spectrum.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spectrum Auxiliary Lines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adds a user-defined line to the spectrum view.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add vertical line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add horizontal line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit next line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sets the next line in edit mode.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit previous line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sets the previous line in edit mode.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancels the editing mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancels the editing mode, the new line is discarded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save and exits the editing mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ends the editing mode, the new line is set.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Moves line up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Moves the current line upwards in edit mode.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Moves line down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Moves the current line downwards in edit mode.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Moves line left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Moves the current line left in edit mode.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Moves line right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Moves the current line right in edit mode.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change to the next color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Changes the color of the current line in edit mode.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change to the previous color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deletes the current line in edit mode.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spectrum View Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows Spectrum as line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows measurements as line.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows Spectrum filled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows measurements as filled areas.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waterfall</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start of the dynamic range...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Defines the start RSSI of the blue-colored dynamic range.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Range of the dynamic range...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sets the range in dB until red end is reached.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Windows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sql</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Regenerate cache</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Regenerate fast access values</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Windows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save size and position of windows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore Windows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore size and position of windows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open User Guide</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show initial help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help to start configure</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View in default style</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default windows style for GUI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View in light Fusion style</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Light Fusion style for GUI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View in dark Fusion style</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dark Fusion style for GUI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View in light Windows 11 style</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Light Windows 11 style for GUI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View in dark Windows 11 style</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dark Windows 11 style for GUI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About Qt...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About %1...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mi&amp;nimize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ma&amp;ximize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Restore</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alignment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open record file folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open drawer with record files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create record file folder link on Desktop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create symblic link on desktop to record files drawer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open settings folder...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open drawer with settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show alignement table for SDRs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save size and state of windows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore size and state of windows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide when close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close button minimized into tray</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start with hidden GUI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start minimized into tray</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Program information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide GUI into tray</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With open GUI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, Token buffer enabled.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>               : %1
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OndavisRecord</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Program status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>      : </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Running</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>        : %1
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No &apos;record path&apos; in configuration file found!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;record path&apos; does not exists
&lt;%1&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to create link on desktop!
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drawer does not exists!
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close indication</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want also to stop the running record?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>COndavisDoc</name>
    <message>
        <source>IP: &lt;%1&gt; is already present!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not change, unknown entry %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Out of memory!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not delete, unknown entry %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In queue, waiting...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error loading device list, no amount of devices!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error loading device list, status returns error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error loading device list, %1/%2 entries not load</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error writing device list!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not save file:
&lt;%1&gt;
Error: &apos;%2&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No measurement present!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current [%1]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minimum [%1]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maximum [%1]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Average [%1]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Legend</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record time:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 [ms]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record description:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SDR type:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SDR serial number:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Receiver number:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stream number:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gain Level:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Attenuator:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insertion Loss:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 [dB]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frequency [Hz]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error failed to send!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not add Job, no device!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to add Job!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not change Job, no device!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to edit Job!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not delete SDR!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not get device!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No private temporary folder for the prepared config!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not read prepared config!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No data in prepared config!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File data not accepted for sending!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load device data before generate new configuration!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error, SDR(s) can not written!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error, Records(s) can not written!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error, RecordAssignments(s) can not written!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error, EventsCfg(s) can not written!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error, EventsAssign(s) can not written!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not write the prepared config!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Job...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device not found!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No data!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not supported record type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SDR is not present</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Location numbering error!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown SDR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not start tempoary Job</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: &apos;RecordPath&apos; must be an absolute folder!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: &apos;BaseFileName&apos; must be a plain file name!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not edit location, no device!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No location data loaded from devcie</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error can not write file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not start editor!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The changed configuration is not uploaded:
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change basic config...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want upload the changed configuration?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Found measurement at %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, %1 tabs are above the upper tolerance limit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, %1 tabs are below the lower tolerance limit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No further measurements were found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not add events to SQL database...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No device selected...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not add evet &lt;%1&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error writing settings!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Regenerate SQL-DB: Can not open!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Location %1, record %2: %3
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update record time: %1
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record assign data corrupt!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Event data corrupt!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SDR data corrupt!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Event assign data corrupt!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Event config data corrupt!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Assign Event data corrupt!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Instance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No location selected...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No record selected...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No SQL data base open...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No measurement data present...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No more measurements.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>COndavisLoadThread</name>
    <message>
        <source>Can not load, no file name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can append to external load class</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not load, no resouce</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: Can not create internal resources&apos;!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: Can not start thread&apos;!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import stopped, not stored: %1
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot add data to SQL-DB: %1!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SDR HW		: %1
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Records		: %1
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Measurement	: %1
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status		: File loaded until end
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status		: File was corrupt, data may lost
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status		: Data was unknown, ignored
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status		: SQL-DB rejects to add data
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duration		: %1 days, %2:%3:%4 (hh:mm:ss)
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start		: %1
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>End		: %1
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not load: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Imported data:
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File		: %1
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Location		: %1
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device		: %1
</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>COndavisSaveResult</name>
    <message>
        <source>Error: Internal can not start!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Sync object failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Failed to write into file &apos;%2&apos;: &apos;%3&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1%2 records were not saved: the recorder produced them faster than they could be written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1%2 records were not saved while writing was paused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Internal error: No file configuration given configured!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Can not open file for writing: &apos;%2&apos;: &apos;%3&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Failed to delete &apos;%2&apos;: &apos;%3&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>and %1 more files failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Info: Avaible disk space is low: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>COndavisScheduler</name>
    <message>
        <source>Error: File transmission: Unsupported usDataSize %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: File transmission: LocalCfg to big.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File transmission: Segment not expected.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File transmission: CRC error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: Internal error!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: Internal can not start!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Sync object failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yyyy-MM-dd hh:mm:ss</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Internal network class error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TCP-Server error: &lt;%1&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1The Temporary job is running.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The defined job on SDR is sleeping, </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 jobs on SDR are sleeping.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Jobs: Run: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Jobs: Run: -</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; No SDR:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; Failed:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1The defined job is running.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1All %2 jobs are running.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1No job is defined</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(Status: Missing SDR:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(Status: Without job:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Error: No SDR driver found!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Error: Driver &apos;%2&apos;, can not loaded!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Error: Driver &apos;%2&apos;, not the expected functions present!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Error: Driver &apos;%2&apos;, is not compatible (%3)!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Error: Driver &apos;%2&apos;, is not loaded!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Error: Driver &apos;%2&apos;, %3!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Error: Driver &apos;%2&apos; (%3), Can not add device (%4)!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Error: &apos;%2:%3&apos;: Job &apos;%4&apos; names SDR %5, but this receiver is SDR %6!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Error: &apos;%2:%3&apos;: Can not create SDR driver record configuration &apos;%4&apos;!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Error: Driver not loaded!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Error: Unsupported job type: %2!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Error: &apos;%2:%3&apos;: Can not start record &apos;%4&apos; (Return: %5)!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Error: &apos;%2:%3&apos;: Permanently disabled job: Can not start &apos;%4&apos; (Return: %5)!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Error: &apos;%2:%3&apos;: Can not stop record &apos;%4&apos; (Return: %5)!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Info: Missing device configuration file:
&apos;%2&apos;.
Please start Ondavis.exe, connect and select a SDR, use above button &apos;New Job&apos; and store with &apos;Save&apos; button at right top.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Warning: Can not open device configuration file:
&apos;%2&apos;:
Reason: &apos;%3&apos;,
Restarting and generating default configuration.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Error: Device configuration file is a basic generation file!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Warning: Unexpected data (%2) in device configuration file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Error: Can not read device configuration file (%2)!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Error: job &apos;%2&apos;: %3!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Error: job &apos;%2&apos;: Invalid period: &apos;%3&apos;!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Error: job &apos;%2&apos;: Old unsupported Trigger: &apos;%3&apos;!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Error: job &apos;%2&apos;: Unknown Trigger: &apos;%3&apos;!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Error: &apos;%2:%3&apos;: Can not start record, mismatch in record information!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Error: &apos;%2:%3&apos;: Can not start record, SDR not found or present!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: File transmission: Unsupported file type %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1File transmission: Can not save &apos;%2&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Warning: %2 driver results and %3 driver events were dropped, the recorder can not keep up!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Error: Misformatted file (%2)! (Cfg:%3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not found</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CSQLadd</name>
    <message>
        <source>Can not add data to SQL-DB:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Can not create record-cfg for SQL-DB!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Can not create event-cfg for SQL-DB!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Can not add measurement data for SQL-DB!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Can not add assign record data for SQL-DB!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Can not add assign event data for SQL-DB!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Unsupported data type!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Unsupported version of header-data!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 File already stored!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 No free file number!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Unsupported version of record-cfg!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Unsupported version of event-cfg!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Unsupported version of sdr-info!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Unsupported version of assign record!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Unsupported version of assign event!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (AddRow) Error in statement!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (AddRow) %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (ChangeValue) Error in statement!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (ChangeValue) %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Unsupported version of measurement data!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Record-Cfg %2 is unknown!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 SDR %2 is unknown!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 File-data is unknown!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Location is unknown!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Device is unknown!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Unsupported version of event data!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (DeleteRows) %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CSQLcreate</name>
    <message>
        <source>Can not create SQL-DB:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not drop SQL-DB:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: No valid database!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: Database is not open!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Error in statement!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CSQLget</name>
    <message>
        <source>%1 (GetList) %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not get data from SQL-DB:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error in statement!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No SQL-DB open!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (GetData_Time_MinMax_Location) %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (GetData_Time_MinMax_LocationRecord) %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (Time_MinMax_File) %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (Next_Time) %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (Previous_Time) %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (GetTimeTree) Unknown level %2!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (IsUniqueHistgramTime() %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (UniqueAndInRange) %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CSQLsession</name>
    <message>
        <source>Can not create SQL-DB:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not open SQL-DB:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 SQLite not supported!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Error while init SQL-Lite driver!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 No support for BLOB datatype!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 No support for transactions!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Can not open: %2!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %2 is not a measurement database (missing: %3)!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not add data to SQL-DB: No SQL-DB open!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not add data to SQL-DB: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CVirtualMonitorFileFormat</name>
    <message>
        <source>GHz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MHz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>kHz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>+0 kHz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>+6.25 kHz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>+12.5 kHz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>-6.25 kHz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>+%1 kHz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 kHz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> %1, Bandwdith: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> %1, Bandwdith: %2, Resolution: %3Hz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spectrum (avg)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spectrum (min)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spectrum (max)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spectrum (HDR)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spectrum &amp; Find</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Carrier</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TETRA</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DMR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> : %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1MHz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> CH: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spectrum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan carrier</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Generic carrier</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CWidgetConstellation</name>
    <message>
        <source>I</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Q</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CWidgetLocationTime</name>
    <message>
        <source>|&lt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find first</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&gt;|</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find last</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>^</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Collapse all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start SQL replay</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>10 seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>30 seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>60 seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> 5 minutes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>10 minutes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Repeat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Repeat selected time.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip selected time.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CWidgetSpectrum</name>
    <message>
        <source>Carrier</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Carrier found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2 %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In range</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%s:Max RSSI peak</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%s:Max bandwidth peak</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MCCH</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TCH</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DMO</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DMR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Max</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Min</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upper search tolreance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lower search tolreance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>dBm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>dB</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CWidgetViewMeasurement</name>
    <message>
        <source>No data selected...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Measure Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>   (Date&amp;&amp;Time: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, Duration: %1 ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No valid data present...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Min/Max hold: Time for gathering data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Specify the time from when the values are to be used:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Average spectrum: Time for averaging</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set the time for how long the values are to be averaged:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Freeze</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1.%2 [s]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> %1 [s]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  %1 [s]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 dB </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;u&gt;Mouse usage for viewing spectrum:&lt;/u&gt;&lt;br&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1) Use the &lt;b&gt;right mouse button&lt;/b&gt; to open the pop-up menu.&lt;br&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2) Hold down the &lt;b&gt;right mouse button&lt;/b&gt; and &lt;b&gt;move&lt;/b&gt; the mouse up/down to move the Y-axis.&lt;br&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3) Use the &lt;b&gt;mouse wheel&lt;/b&gt; to zoom in/out on the Y-axis range.&lt;br&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>4) Hold down the &lt;b&gt;left mouse button&lt;/b&gt; and &lt;b&gt;move&lt;/b&gt; the mouse to select an area in the X-axis direction. When the &lt;b&gt;RSS/Time&lt;/b&gt; tool is selected, the measurement is limited to the selected range.&lt;br&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>5) Hold down the &lt;b&gt;left mouse button&lt;/b&gt;, press the &lt;b&gt;Shift key&lt;/b&gt;, and &lt;b&gt;move&lt;/b&gt; the mouse to select an area in the Y-axis direction.&lt;br&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>6) Press the &lt;b&gt;Alt key&lt;/b&gt; and &lt;b&gt;move&lt;/b&gt; the mouse to set a line marker in the direction of the X-axis. Save with &lt;i&gt;Ctrl+Enter&lt;/i&gt;, cycel color with &lt;i&gt;Ctl+Space&lt;/i&gt; and cancel with &lt;i&gt;Esc&lt;/i&gt; key.&lt;br&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>7) Press the &lt;b&gt;Ctrl key&lt;/b&gt; and &lt;b&gt;move&lt;/b&gt; the mouse to set a line marker in the direction of the Y-axis. Save with &lt;i&gt;Ctrl+Enter&lt;/i&gt;, cycel color with &lt;i&gt;Ctl+Space&lt;/i&gt; and cancel with &lt;i&gt;Esc&lt;/i&gt; key.&lt;br&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>8) By &lt;b&gt;double-clicking&lt;/b&gt; on an RSSI peak, you can turn the bandwidth, peak, and channel power measurements on or off.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Freeze/Resume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear 60s cache</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find previous</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find next</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>10 seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip back 10 seconds.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>30 seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip back 30 seconds.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>60 seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip back 60 seconds.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> 5 minutes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip back  5 minutes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>10 minutes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip back 10 minutes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>30 minutes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip back 30 minutes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>First</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jump to the first measurement.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip forward 10 seconds.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip forward 30 seconds.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip forward 60 seconds.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip forward  5 minutes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip forward 10 minutes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip forward 30 minutes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jump to the last measurement.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spectrum View Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>None</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waterfall</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RSSI/Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lower display selection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Min/Max Hold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Min/Max Hold over this time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Average</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show average over this time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find peaks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minimum SNR to mark as peak</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minimum Bandwidth to mark as peak</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Min/Max</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Average</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Peak</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Peak Finder: SNR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set SNR in dB:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Peak Finder: Minimum Bandwidth</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set minimum bandwidth:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Freeze or resume the realtime view.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+T</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear cache</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clears the 60-second cache of the real-time view.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+D</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export to CSV file...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export spectrum data to CSV file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finds measurements, prepare events.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+F</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lower Display Selection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows no additional view</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Does not show any additional view.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows WaterFall</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows the waterfall diagram.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows RSSI over Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows RSSI over time.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spectrum Peak Finder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Peak Finder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enables/Disables peak finder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+P</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Peak Finder min SNR...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sets needed SNR for a peak finder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Peak Finder min Bandwidth...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sets needed Bandwidth for a peak finder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spectrum Min/Max hold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Min/Max hold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enables/Disables min/max hold view.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+M</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Min/Max used Time...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sets the time for Min/Max hold.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spectrum Average</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Average spectrum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+A</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Average spectrum used Time...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sets the time for Average Spectrum.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spectrum Auxiliary Lines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add vertical line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adds a user-defined line to the spectrum view.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alt+L</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add horizontal line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+L</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit next line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sets the next line in edit mode.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Tab</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit previous line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sets the previous line in edit mode.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Backtab</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancels the editing mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancels the editing mode, the new line is discarded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Esc</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save and exits the editing mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ends the editing mode, the new line is set.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Return</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Moves line up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Moves the current line upwards in edit mode.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Moves line down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Moves the current line downwards in edit mode.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Moves line left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Moves the current line left in edit mode.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Moves line right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Moves the current line right in edit mode.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change to the next color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Changes the color of the current line in edit mode.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Space</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change to the previous color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deletes the current line in edit mode.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Backspace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows Spectrum as line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows measurements as line.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows Spectrum filled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows measurements as filled areas.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CWidgetViewToolResult</name>
    <message>
        <source>No data...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No valid data present...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>lowest start level to show waterfall</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start: %1 dB </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>waterfall range in dB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Range:%1 dB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>level range of waterfall display</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start: %1 dBm </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dynamic:%1 to %2 dB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waterfall: Dynamic range start RSSI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set start RSSI of the blue-colored dynamic range:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waterfall: Dynamic range in dB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set the range in dB until red end is reached:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Freeze/Resume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Freeze or resume the realtime view.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear cache</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clears the 60-second cache of the real-time view.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waterfall</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start of the dynamic range...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Defines the start RSSI of the blue-colored dynamic range.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Range of the dynamic range...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sets the range in dB until red end is reached.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RSSI Min/Max/Avg over time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spectrum Power Min/Max hold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Make coloured RSSI with min, max and average values</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Make coloured Spectrum with Min and Max Hold values</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CWidgetWaterFall</name>
    <message>
        <source>, Level: %1 %2 </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>dBm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>dB</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CWidgetXy</name>
    <message>
        <source>Max</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Avg</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Min</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Noise</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
%1: %2 %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2, Bandwidth: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Instance</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LevelAxis</name>
    <message>
        <source>+</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>-</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>/\</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>\/</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not start %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QDeviceInstance</name>
    <message>
        <source>Connecting....</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connected to device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Geting device information...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sending new record settings...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sending new device configuration...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sending new alignment configuration...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Operation %1 in progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unsupported next request flags: 0x%1!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Out of memory!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading data, error %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Too many data sets, the device information was dropped!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Too many measurements before the device information, the data were dropped!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not all data sets read!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings send.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time out for geting device information!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time out for sending new record settings!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time out for sending new device configuration!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time out for sending new alignment configuration!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time out for operation %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is too large to send (%1 bytes, at most %2).</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QDeviceInstanceSql</name>
    <message>
        <source>Location not stored in DB!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error assigned SDR not present!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error in SDR data!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error in record configuration data!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error in record assignment data!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error assigned event configuration not present!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error in event configuration data!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error in event assignment data!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wanted record not in DB</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QDlgAlignmentCfg</name>
    <message>
        <source>Alignment data for SDR:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SDR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date of alignment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Driver</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No settings folder found!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loads default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear full list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Imports data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saves data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Closes the dialog box</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aligned at: %1 (New in data-base)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aligned at: %1 (Update from %2 present)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aligned at: %1 (Old data from %2 present)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aligned at: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose alignment file for importing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Importing alignment data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error while loding:
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export alignment data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error while exporting:
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update %1 alignment.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No changes for the %1 driver.
Do you still want to save?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose alignment file for exporting</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QDlgLocationSettings</name>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Factory default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set settings back to factory default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>zstd compression level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Location Name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The name of the location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server Address:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bind the TCP connection to address and port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setting the server address and binding to adapters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data compression level:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reduced resolution of the results [1dB steps]:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reduces the transmission bandwidth by setting the resolution in 1dB steps.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recording directory:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The storage path for record files.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File name base:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date+Time+&apos;File name base&apos;+.mf.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Uses the local time zone (otherwise UTC):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Uses the local time zone for the file name (otherwise UTC).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Automatic file removal...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>... if they are older than </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deletes recording files after the desired number of days.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> days (0=Off).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>... if the free disk space is less than</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deletes recording files if the free disk space is less than disired MBs.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> MB (0=Off).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reduces the needed disk space by setting the resolution in 1dB steps.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Devices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search interval for new devices:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Searches for new devices every N seconds.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search time-out:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Timeout while waiting for the search results.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Manuel configured SDR devices:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add new SDR configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit selected SDR configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete selected SDR configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit in the text editor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opens &apos;.ini&apos; file in text editor.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Accept and use the new setting.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel current settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please correct value!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TCP server configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set TCP server port, optional use bind option to a specific interface via the IP address to restrict access.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QDlgLocationSettingsSdr</name>
    <message>
        <source>Driver:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings for driver</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings for the connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sets the IP connection settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restores the initial data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restores the settings to the original data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Accept and use the new setting.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel current settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please correct value!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TCP device configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sets the TCP IP address and the port of the device. Optionally, the &apos;Bind&apos; option can be used to restrict access to a specific interface via the IP address.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QDlgRecordExtra</name>
    <message>
        <source>Extra settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Input</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Receiver:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use receiver</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stream:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use sub stream from receiver</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insertion Loss:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insertion Loss in dB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run type:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Priority Level: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Priority of the job processing: slider left -&gt; lowest priority; slider rigth - highest priority</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run once in N seconds:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run once in N seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Offset time between 0 - N:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run with offset of N seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In Loop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Periodically</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Accept and use the new setting.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel current settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please correct value!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QDlgRssiRange</name>
    <message>
        <source>Set the displayed RSSI range:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reference level (highest level):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reference level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[dBm]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[dB]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Range:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Viewed range in dB below reference level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Accept and use the new setting.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel current settings</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QDlgSaveEvent</name>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The maximum number of 32 entries cannot be exceeded!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Double entry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Similar entry with name &apos;%1&apos; already exists, save anyway?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace entry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Should the entry with the same name be replaced?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please set name!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Name is to long!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Accept and use the new setting.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel current settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save event</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Event</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QDlgSavePreSet</name>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The maximum number of 32 entries cannot be exceeded!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Double entry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Similar entry with name &apos;%1&apos; already exists, save anyway?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace entry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Should the entry with the same name be replaced?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please set name!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Name is to long!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Accept and use the new setting.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel current settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save pre-set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name of the preset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore &apos;Frequency&apos;, &apos;Bandwidth&apos; and &apos;FFT resolution&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore &apos;Receiver&apos; and &apos;Stream&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore &apos;Gain&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore &apos;Attenuator&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore &apos;Insertion Loss&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore the center frequency, bandwidth, FFT resolution and if support HDR mode.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only valid if the SDR supports more than one receiver and Sub-Stream.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only valid if the SDR supports gain.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only valid if the SDR supports attenuator.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore the insertion loss</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No data is to restore in this pre-set!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QDlgSettings</name>
    <message>
        <source>%1 MHz %2 kHz %3 Hz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Factory default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set settings back to factory default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>General</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font size:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spectrum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show marking of the determined noise level:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show marking of the determined noise level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show reliability range next to the Y-axis:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show reliability range next to the Y-axis</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show reliability range in diagram plane:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show reliability range in diagram plane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Double-click for carrier detection:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SNR:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minimum Signal to Noise Ratio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bandwidth:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minimum signal bandwidth</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>99 M\Hz 999 k\Hz 999 \Hz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sql List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>When choosing the measurement from the results tool:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How does the display of the SQL list with measurements change when a measurement is selected from the result tool?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Collapse redudant list items and center measurement</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Center measurement</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ensures that the measurement is visible</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selects with up/down key the next/last measurement:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>When this option is activated, the selection of the next/last source node is avoided and instead the measurement behind it is selected.
Using the Shift key for the up/down keys restores normal behavior.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Accept and use the new setting.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel current settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please correct value!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QModelDevices</name>
    <message>
        <source>Frequency: %1 to %2 (with gap %3 to %4)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frequency: %1 to %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>dBm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Segmentation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HDR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aligned</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alignment old</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GPS aligned</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, Option: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(HDR)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown job: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, Gain-Level %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, Attenuator %1 dB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, Insertion loss %1 dB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, in loop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, run every %1 [s]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, run every %1+%2 [s]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Missing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No SDR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Repeat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Job freezed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QModelSqlData</name>
    <message>
        <source>Nr:%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yyyy-MM-dd</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yyyy-MM-dd hh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yyyy-MM-dd hh:mm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yyyy-MM-dd hh:mm:ss</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1x measurements</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Location+Record+Date+Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Info</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QOndavisNetCom</name>
    <message>
        <source>Error: Out of memory()!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: pendingConnectionAvailable()!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: connected()!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: readyRead()!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: bytesWritten()!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: disconnected()!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: errorOccurred()!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: Out of memory error!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: the peer took no data for %1 ms while records waited!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error, can not establisch connection: &lt;%1&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: the peer does not read, %1 bytes are waiting!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: %1 received bytes are not read!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: no valid record in %1 received bytes!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: the peer sent an impossible frame header!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: no valid record in %1 examined bytes!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QSqlSearchThread</name>
    <message>
        <source>Error: Can not create internal resources&apos;!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: Can not start thread&apos;!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error while searching: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No SQL-DB open!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>I cannot find any further measurements...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message data corrupt!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QTcpClientEx</name>
    <message>
        <source>&lt;%1&gt; is not a valid address, need to start with &lt;TCPSERVER:&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;%1&gt; is not a valid address, need to start with &lt;TCP:&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not find port information!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port %1 is not in valid range 1 to 65535!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QTcpServerEx</name>
    <message>
        <source>Can not set bind address!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QWidgetDevice</name>
    <message>
        <source> New location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add new location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Update all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update all location in the list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Clear all errors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clears error messages from all locations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Connect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start connection to view measured values</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Clear error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear last error message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Change IP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change location IP address </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Delete location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Edit location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit location configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Delete SDR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete unused SDR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> New Job</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add new Job to SDR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Edit Job</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Job configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Stop/Start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Freeze or resume Job</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Delete Job</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Job</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start/Stop SQL replay</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>10 seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>30 seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>60 seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> 5 minutes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>10 minutes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Repeat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Repeat selected time.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip selected time.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> -&gt; List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jump to SQL list.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search in list...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Disconnect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If the SDR is connected to this computer, the default settings are &lt;b&gt;OK&lt;b&gt;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP address for location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP address of the location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want delete the location &apos;%1&apos;?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete SDR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want delete the SDR &apos;%1&apos;?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want delete the job &apos;%1&apos; on SDR &apos;%2&apos;?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Welcome to %1&lt;/b&gt;&lt;br&gt;A new location had to be created for configuration and control purposes.&lt;br&gt;For that use the &lt;b&gt;%2&lt;/b&gt; button.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Edit Location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The location is not configured yet.&lt;br&gt;For that use the &apos;&lt;b&gt;%1&lt;/b&gt;&apos; button.&lt;br&gt;At least change the name &apos;%2&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The location is not configured yet.&lt;br&gt;For that &lt;b&gt;select&lt;/b&gt; this location and than use the &apos;%1&apos; button.&lt;br&gt;At least change the name &apos;%2&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No SDRs are present.&lt;br&gt;Please &lt;b&gt;connect&lt;/b&gt; an SDR to the location.&lt;br&gt;You can do this by plugging in a USB SDR&lt;br&gt;or adding an IP-based SDR under &apos;%1&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Jobs are defined.&lt;br&gt;For that use the &apos;&lt;b&gt;%1&lt;/b&gt;&apos; button.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Jobs are defined.&lt;br&gt;For that &lt;b&gt;select&lt;/b&gt; the SDR and use the &apos;&lt;b&gt;%1&lt;b&gt;&apos; button.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QWidgetEditJob</name>
    <message>
        <source>Preset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Preset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save current setting as preset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Preset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete selected preset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BW: 1 MHz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BW: 5 MHz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BW: User defined</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bandwidth</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FFT: 100Hz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FFT: 200 Hz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FFT: 3125</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FFT: 6250</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spectrum Bandwidth resolution</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Step back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Center frequency</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MHz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Step forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gain:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>10</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>20</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>28</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gain level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Attn:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>30</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Attenuator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View reliability range</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show reliability range in diagram plane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HDR mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use HDR mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extra settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Discard current settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Job</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save current settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 dB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Specify the name here...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>*</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>* (=%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter record name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set the new Job data.&lt;br&gt;1) Center frequency&lt;br&gt;2) Bandwidth&lt;br&gt;3) FFT resultion&lt;br&gt;4) Gain level or attenuation&lt;br&gt;Final use &apos;&lt;b&gt;%1&lt;/b&gt;&apos; button for saving.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QWidgetSearch</name>
    <message>
        <source>Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Make line around measurement</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create new</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Makes new tolreance line from current spectrum.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Changes current tolerance line with maximizes. Supports selected range update.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Changes current tolerance line with minimizes. Supports selected range update.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Event</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Event</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save current setting as Event</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Event</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete selected Event</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Searchs forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Searchs backward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop searching</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stops searching in SQL database</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upper tolerance range:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Defines limit for upper tolerance range.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>dB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upper level tolerance before violation of the search criterion in dB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upper level tolerance before violation of the search criterion in Hz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Avoids small steps in X direction for upper level tolerance.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lower tolerance range:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Defines limit for lower tolerance range.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lower level tolerance before violation of the search criterion in dB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lower level tolerance before violation of the search criterion in Hz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Avoids small steps in X direction for lower level tolerance.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ends searching dialogue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y=</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X=</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Misalign=</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not add event:
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Event...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete event &lt;%1&gt;?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not delete event:
%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>%1: Error no SDR driver found...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: Error an instance is already running...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: Error can not start scheduler...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Internal error!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: Out of memory...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: bye, bye...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error an instance is already running...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
