// The association profile: one section per document extension, keys Prog0,
// Prog1, ... holding the remembered programs in their order.
#include "pelmor.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <unordered_map>
#include <vector>

char szProfileFile[11] = "pelmor.ini";

// Key names of any position: "Prog" and a decimal number.
static void ProgKey(char (&szKey)[32], size_t i) {
  snprintf(szKey, sizeof szKey, "Prog%zu", i);
}

// The read loop: Prog0, Prog1, ... up to the first missing key or the first
// value beginning with '+' (the default of a missing key). A list has no
// length limit.
std::vector<std::string> ReadProgramList() {
  std::vector<std::string> list;
  std::vector<char> szBuffer(MAX_PATH_BUF);
  char szKey[32];
  for (size_t i = 0;; i++) {
    ProgKey(szKey, i);
    GetPrivateProfileString(szExt, szKey, "+", szBuffer.data(),
                            static_cast<int>(szBuffer.size()), szProfileFile);
    if (szBuffer[0] == '+')
      break;
    list.emplace_back(szBuffer.data());
  }
  return list;
}

void LoadProgramList(HWND hWnd) {
  for (const std::string &prog : ReadProgramList())
    SendDlgItemMessage(hWnd, ID_PROGRAM_LIST, LB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(prog.c_str()));
}

// A value is read back without its surrounding blanks and without one pair
// of matching quotes; a program text that would lose either is written in
// double quotes, so that it reads back exactly.
static std::string StoredValue(const std::string &prog) {
  size_t n = prog.size();
  bool bBlankEnds = n > 0 && (prog[0] == ' ' || prog[0] == '\t' ||
                              prog[n - 1] == ' ' || prog[n - 1] == '\t');
  bool bQuoted =
      n >= 2 && (prog[0] == '"' || prog[0] == '\'') && prog[n - 1] == prog[0];
  if (bBlankEnds || bQuoted)
    return "\"" + prog + "\"";
  return prog;
}

// The section's key lines for a list, in WritePrivateProfileSection's form.
static std::string KeysOfList(const std::vector<std::string> &list) {
  std::string keys;
  char szKey[32];
  for (size_t i = 0; i < list.size(); i++) {
    ProgKey(szKey, i);
    keys += szKey;
    keys += '=';
    keys += StoredValue(list[i]);
    keys += '\0';
  }
  keys += '\0';
  return keys;
}

// ---------------------------------------------------------------------------
// Edits of the stored list
//
// Several windows may show one extension's list, each possibly stale. An
// edit therefore names its entry by text and is applied to the list as
// stored at that moment, inside the store's write lock:
// - Add appends the program unless a stored entry equals it, letter case
//   ignored; an entry another window added is never doubled.
// - Delete removes the stored entry of that text. When another window has
//   removed it already, nothing is written.
// - To Top moves the stored entry of that text to the top. When it is no
//   longer stored, nothing is written: a deletion made elsewhere is never
//   undone by bringing the entry back.
// - Add First (a suggestion chosen) puts the program at the top; an entry
//   equal to it (letter case ignored), which another window may have added,
//   moves there instead, so it is never doubled.
// The other entries, whatever other windows did to them, stay as stored.
// A window showing the same text twice names which one by its occurrence.

// Letter case ignored as the list box ignores it: by characters of the
// user's locale, byte by byte where the text is no valid character.
static bool SameIgnoringCase(const std::string &a, const std::string &b) {
  std::mbstate_t sa{}, sb{};
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    wchar_t ca, cb;
    size_t na = std::mbrtowc(&ca, a.data() + i, a.size() - i, &sa);
    size_t nb = std::mbrtowc(&cb, b.data() + j, b.size() - j, &sb);
    bool badA = na == static_cast<size_t>(-1) || na == static_cast<size_t>(-2);
    bool badB = nb == static_cast<size_t>(-1) || nb == static_cast<size_t>(-2);
    if (badA || badB) {
      if (!badA || !badB ||
          std::tolower(static_cast<unsigned char>(a[i])) !=
              std::tolower(static_cast<unsigned char>(b[j])))
        return false;
      sa = sb = std::mbstate_t{};
      i++, j++;
      continue;
    }
    if (std::towlower(static_cast<wint_t>(ca)) !=
        std::towlower(static_cast<wint_t>(cb)))
      return false;
    i += na ? na : 1;
    j += nb ? nb : 1;
  }
  return i == a.size() && j == b.size();
}

// Whether a window's entry text stands for a stored value: the same text, or
// the first part of a value longer than a path, as the list loads it.
static bool Names(const std::string &shown, const std::string &stored) {
  if (shown == stored)
    return true;
  return shown.size() + 4 >= MAX_PATH_BUF && stored.size() > shown.size() &&
         stored.compare(0, shown.size(), shown) == 0;
}

BOOL ApplyListEdit(std::vector<std::string> &list, LISTEDIT *edit) {
  edit->changed = FALSE;
  edit->position = -1;
  edit->from = -1;
  if (edit->kind == LISTEDIT_ADD_FIRST) {
    edit->position = 0;
    for (size_t i = 0; i < list.size(); i++)
      if (SameIgnoringCase(list[i], edit->text)) {
        std::string moved = list[i];
        list.erase(list.begin() + static_cast<long>(i));
        list.insert(list.begin(), moved);
        edit->from = static_cast<long>(i);
        edit->changed = i > 0;
        return TRUE;
      }
    list.insert(list.begin(), edit->text);
    edit->changed = TRUE;
    return TRUE;
  }
  if (edit->kind == LISTEDIT_ADD) {
    for (size_t i = 0; i < list.size(); i++)
      if (SameIgnoringCase(list[i], edit->text)) {
        edit->position = static_cast<long>(i);
        return TRUE;
      }
    list.push_back(edit->text);
    edit->position = static_cast<long>(list.size() - 1);
    edit->changed = TRUE;
    return TRUE;
  }
  long seen = 0;
  for (size_t i = 0; i < list.size(); i++) {
    if (!Names(edit->text, list[i]) || seen++ != edit->occurrence)
      continue;
    edit->from = static_cast<long>(i);
    if (edit->kind == LISTEDIT_DELETE) {
      list.erase(list.begin() + static_cast<long>(i));
      edit->position = static_cast<long>(i);
      edit->changed = TRUE;
    } else {
      std::string moved = list[i];
      list.erase(list.begin() + static_cast<long>(i));
      list.insert(list.begin(), moved);
      edit->position = 0;
      edit->changed = i > 0;
    }
    return TRUE;
  }
  return FALSE;
}

// The list as the section's key lines hold it, by the same rule as the read
// loop: key names match without regard to ASCII letter case, the first of a
// name counts.
static std::vector<std::string> ListOfKeys(LPCSTR lpszKeys) {
  std::unordered_map<std::string, std::string> values;
  for (const char *p = lpszKeys; *p; p += strlen(p) + 1) {
    const char *eq = strchr(p, '=');
    if (!eq)
      continue;
    std::string name(p, eq);
    for (char &c : name)
      if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
    values.emplace(std::move(name), std::string(eq + 1));
  }
  std::vector<std::string> list;
  char szKey[32];
  for (size_t i = 0;; i++) {
    snprintf(szKey, sizeof szKey, "prog%zu", i);
    auto it = values.find(szKey);
    if (it == values.end() || it->second[0] == '+')
      break;
    list.push_back(std::move(it->second));
  }
  return list;
}

static BOOL EditSection(LPCSTR lpszKeys, std::string *lpNewKeys,
                        LPARAM lParam) {
  auto *edit = reinterpret_cast<LISTEDIT *>(lParam);
  std::vector<std::string> list = ListOfKeys(lpszKeys);
  edit->before = list;
  ApplyListEdit(list, edit);
  if (edit->changed)
    *lpNewKeys = KeysOfList(list);
  edit->result = std::move(list);
  return edit->changed;
}

BOOL EditStoredList(LISTEDIT *edit) {
  edit->before.clear();
  edit->result.clear();
  return EditPrivateProfileSection(
      szExt, EditSection, reinterpret_cast<LPARAM>(edit), szProfileFile);
}
