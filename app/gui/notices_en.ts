<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
<context>
    <name>t</name>
    <message>
        <source>Повторений: %1</source>
        <translation>Repeated: %1 times</translation>
    </message>
    <message>
        <source>Снимок экрана не сохранён: %1</source>
        <translation>The screenshot was not saved: %1</translation>
    </message>
    <message>
        <source>Измеритель не отвечает</source>
        <translation>The measurer does not answer</translation>
    </message>
    <message>
        <source>Измерители не найдены</source>
        <translation>No measurers found</translation>
    </message>
    <message>
        <source>Снимок экрана сохранён: %1</source>
        <translation>Screenshot saved: %1</translation>
    </message>
</context>
</TS>
