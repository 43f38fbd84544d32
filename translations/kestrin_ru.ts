<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>Kestrin</name>
    <message>
        <source>&amp;About Kestrin...</source>
        <translation>&amp;О программе Kestrin...</translation>
    </message>
    <message>
        <source>Files coding. &quot;Morvantis&quot;. Version 1.2.</source>
        <translation>Шифрование файлов. «Morvantis». Версия 1.2.</translation>
    </message>
    <message>
        <source>Browse…</source>
        <translation>Обзор…</translation>
    </message>
    <message>
        <source>Checksum</source>
        <translation>Контрольная сумма</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>Вы&amp;ход</translation>
    </message>
    <message>
        <source>&amp;File name(s)</source>
        <translation>&amp;Файлы</translation>
    </message>
    <message>
        <source>&amp;Password</source>
        <translation>&amp;Пароль</translation>
    </message>
    <message>
        <source>&amp;Retype Password</source>
        <translation>По&amp;вторите пароль</translation>
    </message>
    <message>
        <source>About Kestrin</source>
        <translation>О программе Kestrin</translation>
    </message>
    <message>
        <source>Kestrin</source>
        <translation>Kestrin</translation>
    </message>
    <message>
        <source>Kestrin Version 1.2</source>
        <translation>Kestrin, версия 1.2</translation>
    </message>
    <message>
        <source>(C) 2026 MIT License</source>
        <translation>© 2026, лицензия MIT</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Morvantis</source>
        <translation>Morvantis</translation>
    </message>
    <message>
        <source>Checksums</source>
        <translation>Контрольные суммы</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Ход работы</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>&amp;Save…</source>
        <translation>&amp;Сохранить…</translation>
    </message>
    <message>
        <source>File in work</source>
        <translation>Обрабатываемый файл</translation>
    </message>
    <message>
        <source>Bytes done</source>
        <translation>Обработано байтов</translation>
    </message>
    <message>
        <source>No File Names</source>
        <translation>Не указаны файлы</translation>
    </message>
    <message>
        <source>Files encoding</source>
        <translation>Шифрование файлов</translation>
    </message>
    <message>
        <source>Passwords not equal</source>
        <translation>Пароли не совпадают</translation>
    </message>
    <message>
        <source>Calculating Checksum</source>
        <translation>Вычисление контрольной суммы</translation>
    </message>
    <message>
        <source>File encoding</source>
        <translation>Шифрование файла</translation>
    </message>
    <message>
        <source>Decoding file</source>
        <translation>Расшифровка файла</translation>
    </message>
    <message>
        <source>Decodinf file</source>
        <translation>Расшифровка файла</translation>
    </message>
    <message>
        <source>Error open file </source>
        <translation>Ошибка открытия файла </translation>
    </message>
    <message>
        <source>Error memory allocation</source>
        <translation>Ошибка выделения памяти</translation>
    </message>
    <message>
        <source>Error create encoded file </source>
        <translation>Ошибка создания зашифрованного файла </translation>
    </message>
    <message>
        <source>Error read file </source>
        <translation>Ошибка чтения файла </translation>
    </message>
    <message>
        <source>Error write file </source>
        <translation>Ошибка записи в файл </translation>
    </message>
    <message>
        <source>Error write to file </source>
        <translation>Ошибка записи в файл </translation>
    </message>
    <message>
        <source>Output file exists, not replaced: </source>
        <translation>Файл уже существует и не заменён: </translation>
    </message>
    <message>
        <source>Not a coded copy, not decoded in place: </source>
        <translation>Файл не является зашифрованной копией и не расшифрован на месте: </translation>
    </message>
    <message>
        <source>File is in use by another run, not decoded: </source>
        <translation>Файл занят другим запуском и не расшифрован: </translation>
    </message>
    <message>
        <source>Already coded in this batch as </source>
        <translation>Уже обработан в этом пакете как </translation>
    </message>
    <message>
        <source>, not coded again: </source>
        <translation>, повторно не обрабатывается: </translation>
    </message>
    <message>
        <source>Written in this batch from </source>
        <translation>Записан в этом пакете из </translation>
    </message>
    <message>
        <source>, not replaced: </source>
        <translation>, не заменён: </translation>
    </message>
    <message>
        <source>The coded file is left as it was.</source>
        <translation>Зашифрованный файл оставлен без изменений.</translation>
    </message>
    <message>
        <source>Password has a character that code page 1251 lacks</source>
        <translation>В пароле есть символ, которого нет в кодовой странице 1251</translation>
    </message>
    <message>
        <source>Password is not valid UTF-8 text</source>
        <translation>Пароль не является правильным текстом UTF-8</translation>
    </message>
    <message>
        <source>Password length must be between 6 and 32 </source>
        <translation>Длина пароля должна быть от 6 до 32 символов</translation>
    </message>
    <message>
        <source>Files coding</source>
        <translation>Шифрование файлов</translation>
    </message>
    <message>
        <source>File(s) encoded</source>
        <translation>Файлы зашифрованы</translation>
    </message>
    <message>
        <source>Files Decoding</source>
        <translation>Расшифровка файлов</translation>
    </message>
    <message>
        <source>Files Decodeing</source>
        <translation>Расшифровка файлов</translation>
    </message>
    <message>
        <source>Password length nust be between 6 and 32</source>
        <translation>Длина пароля должна быть от 6 до 32 символов</translation>
    </message>
    <message>
        <source>File(s) decoded</source>
        <translation>Файлы расшифрованы</translation>
    </message>
    <message>
        <source>These coded copies exist and would be replaced:</source>
        <translation>Эти зашифрованные копии уже существуют и будут заменены:</translation>
    </message>
    <message>
        <source>These files exist and would be replaced by decoded copies:</source>
        <translation>Эти файлы уже существуют и будут заменены расшифрованными копиями:</translation>
    </message>
    <message>
        <source>These files have no &quot;crcopy_&quot; prefix and would be decoded in place:</source>
        <translation>У этих файлов нет префикса «crcopy_», они будут расшифрованы на месте:</translation>
    </message>
    <message>
        <source>A wrong password cannot be told from a right one: it decodes to other bytes, and what it replaces is lost.</source>
        <translation>Неверный пароль нельзя отличить от верного: с ним получаются другие байты, а то, что они заменят, будет потеряно.</translation>
    </message>
    <message>
        <source>Yes encodes every file. No leaves these files alone and encodes the others. Cancel encodes nothing.</source>
        <translation>«Да» — зашифровать все файлы. «Нет» — не трогать эти файлы и зашифровать остальные. «Отмена» — ничего не шифровать.</translation>
    </message>
    <message>
        <source>Yes decodes every file. No leaves these files alone and decodes the others. Cancel decodes nothing.</source>
        <translation>«Да» — расшифровать все файлы. «Нет» — не трогать эти файлы и расшифровать остальные. «Отмена» — ничего не расшифровывать.</translation>
    </message>
    <message>
        <source>and %1 more (see the details)</source>
        <translation>и ещё %1 (см. подробности)</translation>
    </message>
    <message>
        <source>Encoding files</source>
        <translation>Шифрование файлов</translation>
    </message>
    <message>
        <source>Decoding files</source>
        <translation>Расшифровка файлов</translation>
    </message>
    <message>
        <source>File %1 of %2: %3</source>
        <translation>Файл %1 из %2: %3</translation>
    </message>
    <message>
        <source>Stopping…</source>
        <translation>Остановка…</translation>
    </message>
    <message>
        <source>Files are being coded. Stop and close? The file in work is left as it was.</source>
        <translation>Идёт обработка файлов. Остановить и закрыть? Обрабатываемый файл останется без изменений.</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>Имя файла</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Копировать</translation>
    </message>
    <message>
        <source>Copy &amp;all</source>
        <translation>Копировать &amp;все</translation>
    </message>
    <message>
        <source>checksums.txt</source>
        <translation>checksums.txt</translation>
    </message>
    <message>
        <source>Only local files can be dropped here, not </source>
        <translation>Сюда можно перетаскивать только локальные файлы, а не </translation>
    </message>
    <message>
        <source>Encodes and decodes files under a password with GOST 28147-89 in cipher-feedback mode,
and shows their GOST R 34.11-94 checksums, in a dialog. The files given start in its
list, and the file chooser does not open by itself.</source>
        <translation>Шифрует и расшифровывает файлы по паролю алгоритмом ГОСТ 28147-89 в режиме гаммирования
с обратной связью и показывает их контрольные суммы ГОСТ Р 34.11-94 в диалоговом окне.
Указанные файлы сразу попадают в список, и окно выбора файлов само не открывается.</translation>
    </message>
    <message>
        <source>Display this help and exit.</source>
        <translation>Показать эту справку и выйти.</translation>
    </message>
    <message>
        <source>Output version information and exit.</source>
        <translation>Показать информацию о версии и выйти.</translation>
    </message>
    <message>
        <source>FILE</source>
        <translation>ФАЙЛ</translation>
    </message>
    <message>
        <source>Files to put in the list.</source>
        <translation>Файлы, которые нужно поместить в список.</translation>
    </message>
    <message>
        <source>Copyright (C) 2026 The Kestrin developers.
License MIT: &lt;https://opensource.org/licenses/MIT&gt;.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law.
</source>
        <translation>Copyright (C) 2026 Разработчики Kestrin.
Лицензия MIT: &lt;https://opensource.org/licenses/MIT&gt;.
Это свободное ПО: вы можете изменять и распространять его.
Нет НИКАКИХ ГАРАНТИЙ в пределах действующего законодательства.
</translation>
    </message>
    <message numerus="yes">
        <source>Please enter no more than %1 characters.</source>
        <translation>
            <numerusform>Введите не более %1 символа.</numerusform>
            <numerusform>Введите не более %1 символов.</numerusform>
            <numerusform>Введите не более %1 символов.</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Encode</source>
        <translation>&amp;Зашифровать</translation>
    </message>
    <message>
        <source>&amp;Decode</source>
        <translation>&amp;Расшифровать</translation>
    </message>
    <message>
        <source>&amp;Checksum</source>
        <translation>&amp;Контрольная сумма</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Состояние</translation>
    </message>
    <message>
        <source>&amp;Verify</source>
        <translation>&amp;Проверить</translation>
    </message>
    <message>
        <source>%1 of %2 (%3%)</source>
        <translation>%1 из %2 (%3%)</translation>
    </message>
    <message>
        <source>%1 of %2 (%3%), %4/s, %5 left</source>
        <translation>%1 из %2 (%3%), %4/с, осталось %5</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %2 files, %3%</source>
        <translation>
            <numerusform>%1 из %2 файла, %3%</numerusform>
            <numerusform>%1 из %2 файлов, %3%</numerusform>
            <numerusform>%1 из %2 файлов, %3%</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %2 files, %3%, %4 left</source>
        <translation>
            <numerusform>%1 из %2 файла, %3%, осталось %4</numerusform>
            <numerusform>%1 из %2 файлов, %3%, осталось %4</numerusform>
            <numerusform>%1 из %2 файлов, %3%, осталось %4</numerusform>
        </translation>
    </message>
    <message>
        <source>not checksummed (stopped)</source>
        <translation>не вычислена (остановлено)</translation>
    </message>
    <message numerus="yes">
        <source>Stopped: %1 of %2 files checksummed.</source>
        <translation>
            <numerusform>Остановлено: вычислены суммы %1 из %2 файла.</numerusform>
            <numerusform>Остановлено: вычислены суммы %1 из %2 файлов.</numerusform>
            <numerusform>Остановлено: вычислены суммы %1 из %2 файлов.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The run was stopped: %1 of the files are not checksummed and would be missing from the list. Save it anyway?</source>
        <translation>
            <numerusform>Работа была остановлена: для %1 файла контрольная сумма не вычислена, и его не будет в списке. Всё равно сохранить?</numerusform>
            <numerusform>Работа была остановлена: для %1 файлов контрольные суммы не вычислены, и их не будет в списке. Всё равно сохранить?</numerusform>
            <numerusform>Работа была остановлена: для %1 файлов контрольные суммы не вычислены, и их не будет в списке. Всё равно сохранить?</numerusform>
        </translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Проверка</translation>
    </message>
    <message>
        <source>Copy C&amp;hecksum</source>
        <translation>Копировать контрольную &amp;сумму</translation>
    </message>
    <message>
        <source>Against a saved &amp;list…</source>
        <translation>По сохранённому &amp;списку…</translation>
    </message>
    <message>
        <source>With a &amp;pasted checksum…</source>
        <translation>По &amp;вставленной контрольной сумме…</translation>
    </message>
    <message>
        <source>FAILED</source>
        <translation>ПОВРЕЖДЁН</translation>
    </message>
    <message>
        <source>missing</source>
        <translation>отсутствует</translation>
    </message>
    <message>
        <source>%1: %2 OK, %3 FAILED, %4 missing</source>
        <translation>%1: OK %2, ПОВРЕЖДЁН %3, нет %4</translation>
    </message>
    <message numerus="yes">
        <source>, %1 lines not checksum lines</source>
        <translation>
            <numerusform>, %1 строка — не строка контрольной суммы</numerusform>
            <numerusform>, %1 строки — не строки контрольных сумм</numerusform>
            <numerusform>, %1 строк — не строки контрольных сумм</numerusform>
        </translation>
    </message>
    <message>
        <source>No checksum lines in </source>
        <translation>Нет строк контрольных сумм в </translation>
    </message>
    <message>
        <source>Checksum to compare with %1:</source>
        <translation>Контрольная сумма для сравнения с %1:</translation>
    </message>
    <message>
        <source>Not a checksum: </source>
        <translation>Это не контрольная сумма: </translation>
    </message>
    <message>
        <source>The checksum matches: </source>
        <translation>Контрольная сумма совпадает: </translation>
    </message>
    <message>
        <source>The checksum matches only in the other byte order (the bytes as they lie, first byte first): </source>
        <translation>Контрольная сумма совпадает только в другом порядке байтов (байты в том порядке, в каком лежат, первый байт первым): </translation>
    </message>
    <message>
        <source>The checksum does NOT match: </source>
        <translation>Контрольная сумма НЕ совпадает: </translation>
    </message>
    <message>
        <source>A name with &quot;;&quot; cannot go into the list of files, where &quot;;&quot; separates the names. Not taken:</source>
        <translation>Имя с «;» нельзя поместить в список файлов, где «;» разделяет имена. Не взято:</translation>
    </message>
    <message>
        <source>Rename the file, or code it with kestrin-cli, which takes each name whole.</source>
        <translation>Переименуйте файл или обработайте его программой kestrin-cli, которая принимает каждое имя целиком.</translation>
    </message>
    <message>
        <source>Show password</source>
        <translation>Показать пароль</translation>
    </message>
    <message>
        <source>Hide password</source>
        <translation>Скрыть пароль</translation>
    </message>
    <message>
        <source>Encoded: %1. Failed: %2. Skipped (No): %3.</source>
        <translation>Зашифровано: %1. С ошибкой: %2. Пропущено («Нет»): %3.</translation>
    </message>
    <message>
        <source>Decoded: %1. Failed: %2. Skipped (No): %3.</source>
        <translation>Расшифровано: %1. С ошибкой: %2. Пропущено («Нет»): %3.</translation>
    </message>
    <message>
        <source>Copies are in %1</source>
        <translation>Копии находятся в %1</translation>
    </message>
    <message>
        <source>Copies are beside their files.</source>
        <translation>Копии находятся рядом со своими файлами.</translation>
    </message>
    <message>
        <source>Stopped. This file is left as it was: %1</source>
        <translation>Остановлено. Этот файл оставлен без изменений: %1</translation>
    </message>
    <message>
        <source>Finished: %1 (coded %2, failed %3). Not started: %4.</source>
        <translation>Завершено: %1 (обработано %2, с ошибкой %3). Не начато: %4.</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation>По команде «%1 --help» можно получить дополнительную информацию.</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>не обычный файл</translation>
    </message>
    <message>
        <source>file changed as it was read</source>
        <translation>файл изменился во время чтения</translation>
    </message>
    <message>
        <source>belongs to another user in a shared folder, not replaced</source>
        <translation>принадлежит другому пользователю в общем каталоге, не заменён</translation>
    </message>
    <message>
        <source>bytes</source>
        <translation>байт</translation>
    </message>
    <message>
        <source>KiB</source>
        <translation>КиБ</translation>
    </message>
    <message>
        <source>MiB</source>
        <translation>МиБ</translation>
    </message>
    <message>
        <source>GiB</source>
        <translation>ГиБ</translation>
    </message>
    <message>
        <source>TiB</source>
        <translation>ТиБ</translation>
    </message>
</context>
</TS>
