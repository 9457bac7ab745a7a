<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
<context>
    <name>t</name>
    <message>
        <source>Введите имя нового плана тестирования</source>
        <translation>Enter the name of the new test plan</translation>
    </message>
    <message>
        <source>Пустое имя не допустимо. Выберите существующий план или создайте новый с непустым именем.</source>
        <translation>An empty name is not allowed. Choose an existing plan or create a new one with a non-empty name.</translation>
    </message>
    <message>
        <source>Имя плана не может содержать символы &lt; &gt; : &quot; / \ | ? * и управляющие символы, а также быть «.» или «..».</source>
        <translation>A plan name cannot contain the characters &lt; &gt; : &quot; / \ | ? * or control characters, nor be “.” or “..”.</translation>
    </message>
    <message>
        <source>Имя плана слишком длинное: вместе с «.uzf» оно должно занимать не более 255 байт (около 125 русских или 250 латинских букв).</source>
        <translation>The plan name is too long: with “.uzf” it may take at most 255 bytes (about 125 Cyrillic or 250 Latin letters).</translation>
    </message>
    <message>
        <source>План тестирования с таким именем существует. Открыть существующий план?</source>
        <translation>A test plan with this name exists. Open the existing plan?</translation>
    </message>
</context>
<context>
    <name>BoardDialog</name>
    <message>
        <source>План тестирования</source>
        <translation>Test plan</translation>
    </message>
    <message>
        <source>Выберите план тестирования на флеш-накопителе или создайте новый</source>
        <translation>Choose a test plan on the flash drive or create a new one</translation>
    </message>
    <message>
        <source>Новый план тестирования</source>
        <translation>New test plan</translation>
    </message>
</context>
</TS>
