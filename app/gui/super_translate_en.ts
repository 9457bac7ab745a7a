<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
<context>
    <name>t</name>
    <message>
        <source>Да</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Экспортировать сигнатуры в файл</source>
        <translation>Export signatures to file</translation>
    </message>
    <message>
        <source>Сохранить скриншот</source>
        <translation>Save screenshot</translation>
    </message>
    <message>
        <source>Добавить метку</source>
        <translation>Add marker</translation>
    </message>
    <message>
        <source>Удалить метку</source>
        <translation>Remove marker</translation>
    </message>
    <message>
        <source>Удалить все метки</source>
        <translation>Remove all markers</translation>
    </message>
    <message>
        <source>Напряжение, В</source>
        <translation>Voltage, V</translation>
    </message>
    <message>
        <source>Ток, мА</source>
        <translation>Current, mA</translation>
    </message>
</context>
</TS>
