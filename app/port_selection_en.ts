<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
<context>
    <name>t</name>
    <message>
        <source>Поиск измерителей</source>
        <translation>Looking for measurers</translation>
    </message>
    <message>
        <source>Поиск измерителей…</source>
        <translation>Looking for measurers…</translation>
    </message>
    <message>
        <source>Проверка порта %1 из %2</source>
        <translation>Checking port %1 of %2</translation>
    </message>
</context>
</TS>
