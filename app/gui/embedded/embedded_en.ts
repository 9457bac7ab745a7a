<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
<context>
    <name>EmbeddedMainWindow</name>
    <message>
        <source>Измерители не подключены.
Подключите измерители или проверьте кабели.</source>
        <translation>The measurers are not connected.
Connect the measurers or check the cables.</translation>
    </message>
    <message>
        <source>План тестирования не найден.
Вставьте накопитель с планом.</source>
        <translation>The test plan was not found.
Insert a drive with the plan.</translation>
    </message>
    <message>
        <source>Несовместимая прошивка</source>
        <translation>Incompatible firmware</translation>
    </message>
    <message>
        <source>Всё равно запустить</source>
        <translation>Start anyway</translation>
    </message>
    <message>
        <source>Сравнение</source>
        <translation>Compare</translation>
    </message>
    <message>
        <source>Заморозить A</source>
        <translation>Freeze A</translation>
    </message>
    <message>
        <source>Заморозить B</source>
        <translation>Freeze B</translation>
    </message>
    <message>
        <source>Снимок экрана</source>
        <translation>Screenshot</translation>
    </message>
    <message>
        <source>Запись</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>Сохранить пин</source>
        <translation>Save pin</translation>
    </message>
    <message>
        <source>Добавить пин</source>
        <translation>Add pin</translation>
    </message>
    <message>
        <source>Проверка</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Порог:</source>
        <translation>Threshold:</translation>
    </message>
    <message>
        <source>Звук</source>
        <translation>Sound</translation>
    </message>
    <message>
        <source>Калибровать</source>
        <translation>Calibrate</translation>
    </message>
    <message>
        <source>1 Гц</source>
        <translation>1 Hz</translation>
    </message>
    <message>
        <source>10 Гц</source>
        <translation>10 Hz</translation>
    </message>
    <message>
        <source>100 Гц</source>
        <translation>100 Hz</translation>
    </message>
    <message>
        <source>1 кГц</source>
        <translation>1 kHz</translation>
    </message>
    <message>
        <source>10 кГц</source>
        <translation>10 kHz</translation>
    </message>
    <message>
        <source>100 кГц</source>
        <translation>100 kHz</translation>
    </message>
    <message>
        <source>1,2 В</source>
        <translation>1.2 V</translation>
    </message>
    <message>
        <source>3,3 В</source>
        <translation>3.3 V</translation>
    </message>
    <message>
        <source>5 В</source>
        <translation>5 V</translation>
    </message>
    <message>
        <source>12 В</source>
        <translation>12 V</translation>
    </message>
    <message>
        <source>250 мкА</source>
        <translation>250 µA</translation>
    </message>
    <message>
        <source>2,5 мА</source>
        <translation>2.5 mA</translation>
    </message>
    <message>
        <source>25 мА</source>
        <translation>25 mA</translation>
    </message>
    <message>
        <source>Добавить эталон</source>
        <translation>Add a good board</translation>
    </message>
    <message>
        <source>Новая плата</source>
        <translation>New board</translation>
    </message>
    <message>
        <source>Завершить</source>
        <translation>Finish</translation>
    </message>
</context>
</TS>
