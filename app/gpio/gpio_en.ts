<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
<context>
    <name>t</name>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Не удаётся прочитать вход GPIO %1.</source>
        <translation>Cannot read GPIO input %1.</translation>
    </message>
    <message>
        <source>Педаль или кнопка снимка экрана на этом входе не работает, пока он не будет настроен в системе.</source>
        <translation>The pedal or the screenshot button on this input does not work until the system sets the input up.</translation>
    </message>
</context>
</TS>
