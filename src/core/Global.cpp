/*
 * Defines the two message tables, turns the compiled register-map tables into menus, and parses
 * numbers the user types. BuildMenus rebuilds the whole menu list from MenuTables, one AddMenu
 * call per table; StrToFloatSafe checks the characters and the place of separators and signs
 * before DecimalFormat.TryParse converts the text.
 */
#include "core/Global.h"

#include "core/NumberFormat.h"

#include <exception>

// Entries are addressed by position; the array has MsgTextCount slots, so an added text needs the
// count raised too.
const QString MsgText[MsgTextCount] = {
    QStringLiteral("Не хватает памяти"),
    QStringLiteral("Ошибка порта"),
    QStringLiteral("Критический сбой памяти\rПерезагрузите программу"),
    QStringLiteral("порт COM"),
    QStringLiteral(" занят"),
    QStringLiteral("Невозможно подключиться"),
    QStringLiteral("Параметры заданы неверно"),
    QStringLiteral("Ошибка конфигурирования"),
    QStringLiteral("Ошибка чтения файла"),
    QStringLiteral("Текстовый тип файла не поддерживается"),
    QStringLiteral("Нет данных для сохранения"),
    QStringLiteral("Внимание!\rstl файлы доступны только для просмотра"),
    QStringLiteral("Не корректное значение параметра"),
    QStringLiteral("Не допустимый диапазон значения параметра"),
    QStringLiteral("Выберите значение параметра"),
    QStringLiteral("Параметр только для чтения"),
    QStringLiteral("Ошибка нормализации данных"),
    QStringLiteral("Ошибка памяти"),
    QStringLiteral("Загрузка данных"),
    QStringLiteral("Создание 3D модели 1"),
    QStringLiteral("Создание 3D модели 2"),
    QStringLiteral("Нормализация данных"),
    QStringLiteral("Дублирование 3D модели"),
    QStringLiteral("Обновление 3D модели"),
    QStringLiteral("Восстановление данных"),
    QStringLiteral("Запись данных"),
    QStringLiteral("Ошибка остановки процесса"),
    QStringLiteral("Ошибка записи файла\rВозможно диск защищен от записи"),
    QStringLiteral("Внимание!\rПосле смены стиля, требуется перезагрузить программу"),
};

const QString MsgStr[MsgStrCount] = {
    QStringLiteral("Подключить"),
    QStringLiteral("Отключить"),
    QStringLiteral("Устройство подключено"),
    QStringLiteral("Устройство отключено"),
    QStringLiteral("Нет связи"),
    QStringLiteral("Завершение опроса"),
    QStringLiteral("Ошибки связи: "),
    QStringLiteral("Поиск COM..."),
    QStringLiteral("Диапазон параметра:"),
    QStringLiteral("мм"),
    QStringLiteral("Устройство:"),
    QStringLiteral("Неизвесное устройство"),
};

void AddMenu(TMasMenuPar& MasMenuPar, const TParRow* table, int paramCount) {
    TMenuPar menu;
    // Row 0 is the header and only its Name is used; the loop reads rows 1 to paramCount, so a
    // table must hold paramCount + 1 rows.
    menu.Name = QString::fromUtf8(table[0].Name);
    menu.Par.reserve(paramCount);
    for (int i = 1; i <= paramCount; ++i) {
        const TParRow& r = table[i];
        // Names and unit or item texts are converted from UTF-8 for each row; the numeric fields
        // are copied as they are.
        menu.Par.append(TPar{r.Adr, QString::fromUtf8(r.Name), r.TypeP, r.Divr, r.CDig,
                             QString::fromUtf8(r.Ed_Enum), r.Acc, r.Min, r.Max, r.Msk, r.Sh});
    }
    MasMenuPar.append(std::move(menu));
}

void BuildMenus(TMasMenuPar& MasMenuPar) {
    try {
        // Clearing first keeps a second call from adding the ten menus again.
        MasMenuPar.clear();
        for (const TParTable& t : MenuTables) AddMenu(MasMenuPar, t.Rows, t.ParamCount);
    } catch (const std::exception&) {
        // Whatever menus were built stay; the grid shows what there is.
    }
}

double StrToFloatSafe(const QString& text, bool& failed) {
    // `failed` is set first, so every early return reports failure; only the path that parses the
    // whole text clears it.
    failed = true;
    if (text.isEmpty()) return 0;
    // Both separators mean the same to the user, so the checks run on the text with
    // "." already turned into ",": ".5" and "5." are refused exactly like ",5" and "5,".
    QString work = text;
    // Every "." becomes "," in place; any character other than a digit, "," or "-" fails at once,
    // as in "1 5" or "1e5". A "-" away from the start passes this loop and is refused by TryParse.
    for (QChar& c : work) {
        if (c == u'.')
            c = u',';
        else if (c != u',' && c != u'-' && !(c >= u'0' && c <= u'9'))
            return 0;
    }
    // The text is not empty here, so front and back exist.
    if (work.front() == u',' || work.back() == u',') return 0;
    // A minus must be followed by a digit: "-", "-,5" (typed "-.5") and "--1" all fail.
    if (work.front() == u'-' && (work.size() == 1 || !work[1].isDigit())) return 0;
    double value = 0;
    // Two separators, as in "1,2.3" turned into "1,2,3", fail inside TryParse.
    if (!DecimalFormat.TryParse(work, value)) return 0;
    failed = false;
    return value;
}
