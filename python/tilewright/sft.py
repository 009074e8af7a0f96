"""Surface tree (.sft) text as a tree of entries, read and written.

A tree file is a list of entries, one a line: words (keywords, numbers,
"quoted strings", parentheses), optionally followed by a braced block of
entries. "version 5", the braced header, "arRootNode "Root" { ... }", and
inside it "arNode "grass" { visible 1 renderer arImageRenderer { ... } }" are
all entries. Words keep their text as written (strings with their quotes;
quoted() and unquoted() convert), so a tree read and written again says the
same, without its comments.
"""
from dataclasses import dataclass, field
from typing import List, Optional


@dataclass
class Entry:
    words: List[str] = field(default_factory=list)
    block: Optional[List["Entry"]] = None  # None: no braces; []: empty braces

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
    """(word, line) pairs; braces are words of their own; comments are dropped."""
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
            yield c, line
            at += 1
        elif c == '"':
            end = at + 1
            while end < length and text[end] != '"':
                end += 2 if text[end] == "\\" else 1
            if end >= length:
                raise ValueError("line %d: string without an end" % line)
            yield text[at:end + 1], line
            at = end + 1
        else:
            end = at
            while end < length and not text[end].isspace() and text[end] not in '{}"':
                end += 1
            yield text[at:end], line
            at = end


def read_sft(text):
    """The entries of a tree file's text; ValueError naming the line on unbalanced braces."""
    top = Entry(block=[])
    stack = [top]
    current, current_line = None, 0
    for word, line in _tokens(text):
        if current is not None and line != current_line:
            current = None  # a new line starts a new entry; a '{' on it opens a block of no words
        if word == "{":
            entry = current if current is not None else Entry()
            if current is None:
                stack[-1].block.append(entry)
            entry.block = []
            stack.append(entry)
            current = None
        elif word == "}":
            if len(stack) == 1:
                raise ValueError("line %d: '}' without a '{'" % line)
            stack.pop()
            current = None
        else:
            if current is None:
                current = Entry()
                stack[-1].block.append(current)
            current.words.append(word)
            current_line = line
    if len(stack) != 1:
        raise ValueError("'{' without a '}' at the end of the text")
    return top.block


def write_sft(entries):
    """The text of a tree file: one entry a line, blocks indented by tabs."""
    lines = []

    def write(block, depth):
        for entry in block:
            indent = "\t" * depth
            head = " ".join(entry.words)
            if entry.block is None:
                lines.append(indent + head)
                continue
            lines.append(indent + (head + " {" if head else "{"))
            write(entry.block, depth + 1)
            lines.append(indent + "}")

    write(entries, 0)
    return "\n".join(lines) + "\n"
