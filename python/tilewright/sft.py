"""Surface tree (.sft) text as a tree of entries, read and written.

A tree file is a list of entries, one a line: words (keywords, numbers,
"quoted strings", parentheses), optionally followed by a braced block of
entries. "version 5", the braced header, "arRootNode "Root" { ... }", and
inside it "arNode "grass" { visible 1 renderer arImageRenderer { ... } }" are
all entries. Words keep their text as written (strings with their quotes;
quoted() and unquoted() convert). Each entry read also keeps the text around
it — comments, spacing, line ends — so a tree read and written again is the
same bytes; an entry changed or added is written in the standard layout, one
a line, indented by tabs, with the comments before it kept.
"""
from dataclasses import dataclass, field
from typing import List, Optional


@dataclass
class _Source:
    """An entry's text as read: what came before it (comments, spacing), its
    words as written, and for a block the text up to and with its '{' and from
    its last entry up to and with its '}'."""
    words: List[str]
    has_block: bool
    before: str = ""
    text: str = ""
    opening: str = ""
    closing: str = ""


class Entries(list):
    """The entries of a tree file, with the text after the last one."""
    trailing = "\n"


@dataclass
class Entry:
    words: List[str] = field(default_factory=list)
    block: Optional[List["Entry"]] = None  # None: no braces; []: empty braces
    source: Optional[_Source] = field(default=None, compare=False, repr=False)

    def find(self, *words):
        """The first entry of the block whose words start with these."""
        for entry in self.block or []:
            if entry.words[:len(words)] == list(words):
                return entry
        return None

    def nodes(self):
        """The arNode entries of the block, depth first."""
        for entry in self.block or []:
            if entry.words[:1] == ["arNode"]:
                yield entry
                yield from entry.nodes()

    @property
    def name(self):
        """The quoted name after the keyword ("arNode "grass"" -> grass), or None."""
        return unquoted(self.words[1]) if len(self.words) > 1 and self.words[1].startswith('"') else None


def quoted(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def unquoted(word):
    if len(word) < 2 or word[0] != '"' or word[-1] != '"':
        raise ValueError("not a quoted string: %r" % word)
    return word[1:-1].replace('\\"', '"').replace("\\\\", "\\")


def _tokens(text):
    """(word, line, start, end) of each word; braces are words of their own;
    comments are passed over."""
    at, line, length = 0, 1, len(text)
    while at < length:
        c = text[at]
        if c == "\n":
            line += 1
            at += 1
        elif c.isspace():
            at += 1
        elif text.startswith("//", at):
            at = text.find("\n", at) if "\n" in text[at:] else length
        elif text.startswith("/*", at):
            end = text.find("*/", at + 2)
            if end < 0:
                raise ValueError("line %d: comment without an end" % line)
            line += text.count("\n", at, end)
            at = end + 2
        elif c in "{}":
            yield c, line, at, at + 1
            at += 1
        elif c == '"':
            end = at + 1
            while end < length and text[end] != '"':
                end += 2 if text[end] == "\\" else 1
            if end >= length:
                raise ValueError("line %d: string without an end" % line)
            yield text[at:end + 1], line, at, end + 1
            at = end + 1
        else:
            end = at
            while end < length and not text[end].isspace() and text[end] not in '{}"':
                end += 1
            yield text[at:end], line, at, end
            at = end


def read_sft(text):
    """The entries of a tree file's text; ValueError naming the line on unbalanced braces."""
    top = Entry(block=Entries())
    stack = [top]
    current, current_line, read_to, first = None, 0, 0, 0

    def start_entry(at):
        entry = Entry(source=_Source([], False, before=text[read_to:at]))
        stack[-1].block.append(entry)
        return entry

    for word, line, start, end in _tokens(text):
        if current is not None and line != current_line:
            current = None  # a new line starts a new entry; a '{' on it opens a block of no words
        if word == "{":
            entry = current if current is not None else start_entry(start)
            entry.source.opening = text[read_to if current is not None else start:end]
            entry.source.has_block = True
            entry.block = []
            stack.append(entry)
            current = None
        elif word == "}":
            if len(stack) == 1:
                raise ValueError("line %d: '}' without a '{'" % line)
            stack.pop().source.closing = text[read_to:end]
            current = None
        else:
            if current is None:
                current, first = start_entry(start), start
            current.words.append(word)
            current.source.words.append(word)
            current.source.text = text[first:end]
            current_line = line
        read_to = end
    if len(stack) != 1:
        raise ValueError("'{' without a '}' at the end of the text")
    top.block.trailing = text[read_to:]
    return top.block


def write_sft(entries):
    """The text of a tree file: each entry as it was read, unless it changed;
    a changed or new entry one a line, blocks indented by tabs."""
    pieces = []

    def write(entry, depth):
        source, indent = entry.source, "\t" * depth
        same = source is not None and source.words == entry.words and source.has_block == (entry.block is not None)
        head = source.text if same else " ".join(entry.words)
        pieces.append(source.before if source is not None else ("\n" if pieces else "") + indent)
        pieces.append(head)
        if entry.block is None:
            return
        pieces.append(source.opening if same else (" {" if head else "{"))
        for inner in entry.block:
            write(inner, depth + 1)
        pieces.append(source.closing if source is not None and source.has_block else "\n" + indent + "}")

    for entry in entries:
        write(entry, 0)
    pieces.append(getattr(entries, "trailing", "\n"))
    return "".join(pieces)
