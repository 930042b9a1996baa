#include "ui/shell/book_group_texts.h"

namespace zelmar {

// Row 1's menu item opens the books dialog; its button clears every box.
const std::array<BookGroupTexts, kBookGroupCount> BookGroupTextTable = {{
    {"Все книги", "All books", "Включить все"},
    {"Выбранные книги...", "Selected books...", "Исключить все"},
    {"Ветхий завет", "Old testament", "Ветхий завет"},
    {"Новый завет", "New testament", "Новый завет"},
    {"Пятикнижие", "Pentateuch", "Пятикнижие"},
    {"Исторические книги ВЗ", "AT Historical", "Исторические"},
    {"Учительные книги ВЗ", "AT Sermons", "Учительные"},
    {"Пророческие книги ВЗ", "AT Prophets", "Пророческие"},
    {"Прочие книги ВЗ", "AT Others", "Прочие"},
    {"Евангелия", "Gospels", "Евангелия"},
    {"Послания", "Epistoles", "Послания"},
    {"Соборные послания", "Catholic epistoles", "Соборные посл"},
    {"Послания Павла", "Paul epistoles", "Послания Павла"},
    {nullptr, nullptr, "Канонические"},
}};

}  // namespace zelmar
