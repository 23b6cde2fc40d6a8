#include "app/key_list.h"

namespace pavo {

const std::vector<KeyListRow>& WindowKeys()
{
    static const std::vector<KeyListRow> keys = {
        { "Space, Right, Page Down, click", "Space、→、Page Down、クリック", "next page", "次のページ" },
        { "Left, Page Up, Backspace", "←、Page Up、Backspace", "the page before", "前のページ" },
        { "P", "P", "pause or continue the page turning", "ページ送りの一時停止と再開" },
        { "M", "M", "mute the music, or hear it again", "音楽の消音と解除" },
        { "+, -, Ctrl+Up, Ctrl+Down", "+、-、Ctrl+↑、Ctrl+↓",
            "the music louder or quieter (kept for the next start)",
            "音量を上げる・下げる（次回も同じ音量）" },
        { "T", "T", "the text's look: as made, outlined, on a band (kept)",
            "文字の見え方：物語のまま・縁取り・帯の上（次回も同じ）" },
        { "Ctrl+Plus, Ctrl+Minus, Ctrl+0", "Ctrl+Plus、Ctrl+Minus、Ctrl+0",
            "the window 1, 1.5, 2 or 3 times as large (kept)",
            "ウィンドウを 1・1.5・2・3 倍に（次回も同じ）" },
        { "Wheel down, wheel up", "ホイール下・上", "next page, the page before", "次のページ・前のページ" },
        { "H", "H", "the pages read; Return goes back to one",
            "読んだページの一覧（Return でそのページへ）" },
        { "I", "I", "the page number", "ページ番号" },
        { "Ctrl+O, drop a folder", "Ctrl+O、フォルダーのドロップ", "open another story", "別の物語を開く" },
        { "F5", "F5", "read the story again from its folder (for authors)", "物語を読み直す（作者向け）" },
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
        { "--continue", "--continue", "open the story where it was left", "前回の続きから開く" },
        { "--fullscreen", "--fullscreen", "start in full screen", "全画面で始める" },
        { "--check [--json]", "--check [--json]", "check the story, open no window",
            "物語を検査する（ウィンドウなし）" },
        { "--watch", "--watch", "read the story again when its files change (for authors)",
            "ファイルが変わるたびに読み直す（作者向け）" },
        { "--transcript OUT", "--transcript OUT", "write every page as one HTML page, or its text",
            "全ページを一つの HTML に書き出す（またはテキスト）" },
        { "--help, --version", "--help、--version", "this help, the version", "ヘルプ、版" },
    };
    return options;
}

const std::vector<KeyListRow>& MenuGlossary()
{
    static const std::vector<KeyListRow> menus = {
        { "実行", "実行", "run: 開始 starts turning the pages, 終了 quits", "" },
        { "ページ送り時間", "ページ送り時間", "page time: １秒 … １０秒, the time between pages", "" },
        { "ページ移動", "ページ移動", "go to: しおり the bookmarked page, 文頭 page 1", "" },
        { "しおり設定", "しおり設定", "bookmark: 設定 bookmarks the page shown", "" },
        { "一時停止", "一時停止", "pause: pauses the page turning", "" },
    };
    return menus;
}

} // namespace pavo
