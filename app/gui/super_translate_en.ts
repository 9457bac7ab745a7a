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
    <message>
        <source>Напряжение (В)</source>
        <translation>Voltage (V)</translation>
    </message>
    <message>
        <source>Ток (мА)</source>
        <translation>Current (mA)</translation>
    </message>
    <message>
        <source>Версия библиотеки </source>
        <translation>Library version </translation>
    </message>
    <message>
        <source>
Версия прошивки: </source>
        <translation>
Firmware version: </translation>
    </message>
    <message>
        <source>Эта версия библиотеки не подходит для данной прошивки.</source>
        <translation>This library version does not suit this firmware.</translation>
    </message>
    <message>
        <source>Версии прошивок, которые совместимы с данной библиотекой: </source>
        <translation>Firmware versions compatible with this library: </translation>
    </message>
    <message>
        <source>За помощью обращайтесь в техническую поддержку</source>
        <translation>For help, contact technical support</translation>
    </message>
    <message>
        <source>ОСТРЕЛ по email адресу </source>
        <translation>OSTREL by e-mail at </translation>
    </message>
    <message>
        <source>Сохранить план тестирования</source>
        <translation>Save test plan</translation>
    </message>
    <message>
        <source>Открыть план тестирования</source>
        <translation>Open test plan</translation>
    </message>
    <message>
        <source>Не удалось открыть план тестирования. Открыт прежний план.</source>
        <translation>The test plan could not be opened. The previous plan stays open.</translation>
    </message>
    <message>
        <source>Ожидание кривой в выбранном режиме…</source>
        <translation>Waiting for a curve measured in the selected mode…</translation>
    </message>
    <message>
        <source>Нажатие педали не принято: идёт запись плана</source>
        <translation>Pedal press not taken: the plan is being written</translation>
    </message>
    <message>
        <source>Не удалось сохранить план тестирования. Сохранённые ранее данные не изменены.</source>
        <translation>The test plan could not be saved. What was saved before is unchanged.</translation>
    </message>
    <message>
        <source>У этого пина нет измерения</source>
        <translation>This pin has no measurement</translation>
    </message>
    <message>
        <source>Режим измерения этого пина не поддерживается</source>
        <translation>This pin's measurement mode is not supported</translation>
    </message>
    <message>
        <source>Сохранить изображение</source>
        <translation>Save image</translation>
    </message>
    <message>
        <source>Файл плана тестирования не соответствует требуемому формату. Нажмите ОК, чтобы удалить текущий файл и создать новый. Чтобы сохранить текущую версию файла, извлеките накопитель и воспользуйтесь ПК.</source>
        <translation>The test plan file does not have the required format. Press OK to delete the current file and create a new one. To keep the current version of the file, remove the drive and use a PC.</translation>
    </message>
    <message>
        <source>Кривая ещё не измерена в выбранном режиме. Повторите.</source>
        <translation>The curve has not been measured in the chosen mode yet. Try again.</translation>
    </message>
    <message>
        <source>Эталон не добавлен.</source>
        <translation>The good board was not added.</translation>
    </message>
    <message>
        <source>Эталонов: %1</source>
        <translation>Good boards: %1</translation>
    </message>
    <message>
        <source>прошла</source>
        <translation>passed</translation>
    </message>
    <message>
        <source>не прошла</source>
        <translation>failed</translation>
    </message>
    <message>
        <source>проверена не полностью</source>
        <translation>not completely tested</translation>
    </message>
    <message>
        <source>без метки</source>
        <translation>without a label</translation>
    </message>
    <message>
        <source>Плата %1: %2</source>
        <translation>Board %1: %2</translation>
    </message>
    <message>
        <source>Прошли: %1, не прошли: %2, не измерены: %3</source>
        <translation>Passed: %1, failed: %2, not measured: %3</translation>
    </message>
    <message>
        <source>Не прошли пины: %1</source>
        <translation>Failed pins: %1</translation>
    </message>
    <message>
        <source>Проверка платы не сохранена.</source>
        <translation>The board test was not kept.</translation>
    </message>
    <message>
        <source>Сохранить отчёт</source>
        <translation>Save report</translation>
    </message>
    <message>
        <source>Не удалось сохранить отчёт.</source>
        <translation>The report could not be saved.</translation>
    </message>
    <message>
        <source>Ждут отправки на сервер: %1</source>
        <translation>Waiting for the server: %1</translation>
    </message>
    <message>
        <source>Новая плата</source>
        <translation>New board</translation>
    </message>
    <message>
        <source>Метка платы:</source>
        <translation>Board label:</translation>
    </message>
    <message>
        <source>Метка платы</source>
        <translation>Board label</translation>
    </message>
</context>
<context>
    <name>PcMainWindow</name>
    <message>
        <source>1 Гц</source>
        <translation>1 Hz</translation>
    </message>
    <message>
        <source>1 кГц</source>
        <translation>1 kHz</translation>
    </message>
    <message>
        <source>1,2 В</source>
        <translation>1.2 V</translation>
    </message>
    <message>
        <source>10 Гц</source>
        <translation>10 Hz</translation>
    </message>
    <message>
        <source>10 кГц</source>
        <translation>10 kHz</translation>
    </message>
    <message>
        <source>100 Гц</source>
        <translation>100 Hz</translation>
    </message>
    <message>
        <source>100 кГц</source>
        <translation>100 kHz</translation>
    </message>
    <message>
        <source>12 В</source>
        <translation>12 V</translation>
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
        <source>250 мкА</source>
        <translation>250 µA</translation>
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
        <source>Включить звук</source>
        <translation>Sound on</translation>
    </message>
    <message>
        <source>Вперёд ▶</source>
        <translation>Next ▶</translation>
    </message>
    <message>
        <source>Всё равно запустить</source>
        <translation>Start anyway</translation>
    </message>
    <message>
        <source>Добавить пин</source>
        <translation>Add pin</translation>
    </message>
    <message>
        <source>Заморозить кривую A (эталон)</source>
        <translation>Freeze curve A (reference)</translation>
    </message>
    <message>
        <source>Заморозить кривую B (тест)</source>
        <translation>Freeze curve B (test)</translation>
    </message>
    <message>
        <source>Запись</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>Звук</source>
        <translation>Sound</translation>
    </message>
    <message>
        <source>Измерители не подключены.
Подключите измерители или проверьте кабели.</source>
        <translation>The measurers are not connected.
Connect the measurers or check the cables.</translation>
    </message>
    <message>
        <source>Кадров в секунду:</source>
        <translation>Frames per second:</translation>
    </message>
    <message>
        <source>Калибровать</source>
        <translation>Calibrate</translation>
    </message>
    <message>
        <source>Комментарий:</source>
        <translation>Comment:</translation>
    </message>
    <message>
        <source>Напряжение</source>
        <translation>Voltage</translation>
    </message>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Несовместимая прошивка</source>
        <translation>Incompatible firmware</translation>
    </message>
    <message>
        <source>Открыть план…</source>
        <translation>Open plan…</translation>
    </message>
    <message>
        <source>Отладка</source>
        <translation>Debug</translation>
    </message>
    <message>
        <source>План тестирования не найден.
Откройте план или вставьте накопитель.</source>
        <translation>The test plan was not found.
Open a plan or insert a drive.</translation>
    </message>
    <message>
        <source>План:</source>
        <translation>Plan:</translation>
    </message>
    <message>
        <source>Порог совпадения</source>
        <translation>Match threshold</translation>
    </message>
    <message>
        <source>Режим измерения</source>
        <translation>Measurement mode</translation>
    </message>
    <message>
        <source>Сохранить как…</source>
        <translation>Save as…</translation>
    </message>
    <message>
        <source>Сохранить кривую в пин</source>
        <translation>Save curve into pin</translation>
    </message>
    <message>
        <source>Сохранить снимок экрана</source>
        <translation>Save screenshot</translation>
    </message>
    <message>
        <source>Сравнение</source>
        <translation>Compare</translation>
    </message>
    <message>
        <source>Проверка</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>Ток</source>
        <translation>Current</translation>
    </message>
    <message>
        <source>Частота</source>
        <translation>Frequency</translation>
    </message>
    <message>
        <source>◀ Назад</source>
        <translation>◀ Back</translation>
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
