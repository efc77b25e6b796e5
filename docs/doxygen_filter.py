#!/usr/bin/env python3
"""Doxygen input filter for the public headers.

The headers keep plain, concise // comments. This filter shows Doxygen which of
them document something: the header comment of a file, a comment block right
above a declaration, and a comment at the end of a member's line (with its
continuation lines). Section headings, separators and comments inside inline
function bodies stay plain. Characters Doxygen would read as commands or
markup are escaped outside `code spans`.
"""
import re
import sys

PREPROCESSOR_NO_DOC = re.compile(r"\s*#\s*(if|ifdef|ifndef|else|elif|endif|include|undef|pragma)\b")
SEPARATOR = re.compile(r"\s*//\s*[-=]{4,}\s*$")
SPECIALS = re.compile(r"([\\@<>&#%$])")


def escape(text):
    parts = re.split(r"(`[^`]*`)", text)
    return "".join(p if p.startswith("`") else SPECIALS.sub(r"\\\1", p) for p in parts)


def split_trailing(line):
    """Code and trailing comment of a line, outside string literals."""
    in_str = None
    i = 0
    while i < len(line):
        c = line[i]
        if in_str:
            if c == "\\":
                i += 1
            elif c == in_str:
                in_str = None
        elif c in "\"'":
            in_str = c
        elif line.startswith("//", i):
            return line[:i], line[i + 2:]
        elif line.startswith("/*", i):
            return line, None
        i += 1
    return line, None


def opens_function_body(head):
    """Whether the code before a brace opens a function body rather than a
    class, struct, union, enum, namespace or extern block."""
    head = head.strip()
    if re.match(r'extern\s+"C"', head):
        return False
    return not (re.search(r"\b(struct|class|union|enum|namespace)\b", head) and ")" not in head)


def main(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    out = []
    stack = []  # per open brace: True inside a function body
    header_done = False
    pending = ""  # code since the last ; { or } (a declaration spanning lines)
    trailing_col = None  # column of the comment ending the previous line
    i = 0
    n = len(lines)
    while i < n:
        line = lines[i]
        stripped = line.strip()
        in_body = any(stack)
        if stripped.startswith("//"):
            block = []
            while i < n and lines[i].strip().startswith("//"):
                block.append(lines[i])
                i += 1
            nxt = lines[i] if i < n else ""
            col = block[0].index("//")
            if not header_done and not out:
                # The file's own comment describes the file.
                out.append("/** @file")
                out.extend(" * " + escape(b.strip()[2:].strip()) for b in block)
                out.append(" */")
                header_done = True
                continue
            if trailing_col is not None and col == trailing_col and not in_body:
                out.extend(" " * col + "///< " + escape(b.strip()[2:].strip()) for b in block)
                trailing_col = None
                continue
            documents = (not in_body and nxt.strip() != "" and not nxt.strip().startswith("}")
                         and not PREPROCESSOR_NO_DOC.match(nxt)
                         and not any(SEPARATOR.match(b) for b in block))
            for b in block:
                if documents:
                    out.append(b[:col] + "/// " + escape(b.strip()[2:].strip()))
                else:
                    out.append(b)
            trailing_col = None
            continue
        header_done = True
        code, comment = split_trailing(line)
        trailing_col = None
        if comment is not None and not in_body and not stripped.startswith("#"):
            c = code.rstrip()
            nxt = lines[i + 1].strip() if i + 1 < n else ""
            member = c.endswith((";", ",")) or (
                nxt.startswith("}") and re.match(r"\s*\w+(\s*=\s*[^;{}]+)?$", c) is not None)
            if member:
                line = code + "///< " + escape(comment.strip())
                trailing_col = len(code)  # continuation lines sit under the comment
        if not stripped.startswith("#"):
            for ch in code:
                if ch == "{":
                    stack.append(in_body or opens_function_body(pending))
                    in_body = any(stack)
                    pending = ""
                elif ch == "}":
                    if stack:
                        stack.pop()
                    in_body = any(stack)
                    pending = ""
                elif ch == ";":
                    pending = ""
                else:
                    pending += ch
            pending += " "
        out.append(line)
        i += 1
    sys.stdout.write("\n".join(out))


if __name__ == "__main__":
    main(sys.argv[1])
