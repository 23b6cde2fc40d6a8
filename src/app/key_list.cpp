#include "app/key_list.h"

namespace pavo {

const std::vector<KeyListRow>& WindowKeys()
{
    static const std::vector<KeyListRow> keys = {
        { "Space, Right, Page Down, click", "Space、→、Page Down、クリック", "next page", "次のページ" },
        { "P", "P", "pause or continue the page turning", "ページ送りの一時停止と再開" },
        { "Ctrl+O, drop a folder", "Ctrl+O、フォルダーのドロップ", "open another story", "別の物語を開く" },
        { "F11, Alt+Enter", "F11、Alt+Enter", "full screen on and off; Esc leaves it",
            "全画面の切り替え（Esc で戻る）" },
        { "F1, ?", "F1、?", "this list of keys; Esc closes it", "このキーの一覧（Esc で閉じる）" },
        { "Ctrl+Q", "Ctrl+Q", "quit", "終了" },
    };
    return keys;
}

const std::vector<KeyListRow>& ProgramOptions()
{
    static const std::vector<KeyListRow> options = {
        { "STORY", "STORY", "the story folder (or its data folder, or data.txt)",
            "物語のフォルダー（data フォルダーや data.txt も可）" },
        { "--choose", "--choose", "pick the story folder in a dialog", "物語のフォルダーをダイアログで選ぶ" },
        { "--resume", "--resume", "open the story at its bookmark", "しおりのページから開く" },
        { "--page N", "--page N", "open the story at page N", "N ページ目から開く" },
        { "--fullscreen", "--fullscreen", "start in full screen", "全画面で始める" },
        { "--check [--json]", "--check [--json]", "check the story, open no window",
            "物語を検査する（ウィンドウなし）" },
        { "--help, --version", "--help、--version", "this help, the version", "ヘルプ、版" },
    };
    return options;
}

std::string KeysForHelp()
{
    std::string text;
    for (const KeyListRow& row : WindowKeys()) {
        std::string line = std::string("  ") + row.keys;
        line.resize(std::max<std::size_t>(line.size() + 2, 34), ' ');
        text += line + row.does + "\n";
    }
    return text;
}

} // namespace pavo
