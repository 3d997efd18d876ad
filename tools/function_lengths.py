#!/usr/bin/env python3
"""Lists the functions of C++ sources whose bodies are longer than a limit.

Usage: function_lengths.py [--max N] FILE...   (exit status 1 when one is)

A small tokenizer, not a compiler: it skips comments, strings and character
literals, tracks braces, and takes a brace as a function body when it opens
in a namespace or class scope after ')' (or a trailing const, override,
noexcept, final, mutable or a trailing return type) or after a constructor's
initializer list. Lambdas and local classes count as part of their function.
A body's length is its lines from the opening brace to the closing one."""

import argparse
import re
import sys

TOKEN = re.compile(r'''
    (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<raw>R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)")
  | (?P<string>"(?:\\.|[^"\\\n])*")
  | (?P<char>'(?:\\.|[^'\\\n])*')
  | (?P<pp>^[ \t]*\#[^\n]*(?:\\\n[^\n]*)*)
  | (?P<word>[A-Za-z_]\w*)
  | (?P<punct>[{}();:,=<>\-\[\]]|\S)
''', re.S | re.M | re.X)

BODY_AFTER = {')', 'const', 'override', 'noexcept', 'final', 'mutable', 'try'}


def functions(text):
    """Yields (name, first_line, last_line) for every function body."""
    tokens = []
    for m in TOKEN.finditer(text):
        kind = m.lastgroup
        if kind in ('comment', 'pp'):
            continue
        tokens.append((m.group(0), text.count('\n', 0, m.start()) + 1, kind))
    stack = []  # (kind, name, line) kind: 'scope' or 'body' or 'block'
    depth_in_body = 0
    for i, (tok, line, kind) in enumerate(tokens):
        if tok == '{':
            in_body = any(k == 'body' for k, _, _ in stack)
            if in_body:
                stack.append(('block', '', line))
                continue
            prev = tokens[i - 1][0] if i else ''
            name = function_name(tokens, i)
            is_body = prev in BODY_AFTER or name is not None and initializer_list(tokens, i)
            if is_body and not scope_keyword_before(tokens, i):
                stack.append(('body', name or '?', line))
            else:
                stack.append(('scope', '', line))
        elif tok == '}' and stack:
            k, name, first = stack.pop()
            if k == 'body':
                yield name, first, line


def scope_keyword_before(tokens, i):
    """Whether the brace opens a namespace, class, struct, union, enum or extern block."""
    j = i - 1
    while j >= 0 and tokens[j][0] not in (';', '{', '}'):
        if tokens[j][0] in ('namespace', 'class', 'struct', 'union', 'enum', 'extern'):
            # "struct X f() {" is rare; a ')' just before the brace means a function.
            return tokens[i - 1][0] != ')'
        j -= 1
    return False


def function_name(tokens, i):
    """The name before the parameter list that ends nearest before the brace."""
    j = i - 1
    while j >= 0 and tokens[j][0] not in (';', '{', '}'):
        if tokens[j][0] == '(' and j > 0 and tokens[j - 1][2] == 'word':
            name = tokens[j - 1][0]
            k = j - 2
            while k >= 1 and tokens[k][0] == ':' and tokens[k - 1][0] == ':':
                name = tokens[k - 2][0] + '::' + name
                k -= 3
            return name
        j -= 1
    return None


def initializer_list(tokens, i):
    """Whether a ')' ':' ... appears before the brace (a constructor's initializers)."""
    j = i - 1
    while j >= 0 and tokens[j][0] not in (';', '{', '}'):
        if tokens[j][0] == ':' and tokens[j - 1][0] == ')':
            return True
        j -= 1
    return tokens[i - 1][0] in ('}', ')')


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--max', type=int, default=60)
    ap.add_argument('files', nargs='+')
    args = ap.parse_args()
    long = []
    for path in args.files:
        with open(path, encoding='utf-8', errors='replace') as f:
            text = f.read()
        for name, first, last in functions(text):
            n = last - first + 1
            if n > args.max:
                long.append((n, path, first, name))
    for n, path, first, name in sorted(long, reverse=True):
        print('%s:%d: %s is %d lines' % (path, first, name, n))
    return 1 if long else 0


if __name__ == '__main__':
    sys.exit(main())
