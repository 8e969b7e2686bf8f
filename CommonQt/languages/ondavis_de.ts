<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CAppTranslation</name>
    <message>
        <source>en</source>
        <translation>en</translation>
    </message>
</context>
<context>
    <name>QAsyncEditor</name>
    <message>
        <source>Editor stopped!</source>
        <translation>Editor beendet!</translation>
    </message>
</context>
</TS>
