"""The user guide's examples of what the program shows and writes, held to
the texts the end-to-end tests hold the program to (tests/e2e/
expected_texts.py): the refusal and the question boxes, the result with a
confirmed value, the copied text, the status lines, a record, the causes of
a failed save, the self-test's report and exit codes. Each example in the
guide stands under a marker line "<!-- example: NAME -->"; a code block
must equal its text line for line, a table's first column its texts. A
change of the program's text that leaves the guide behind, or of the guide
that leaves the program behind, fails here or in the end-to-end test."""

import os
import re
import sys

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

import expected_texts as texts  # noqa: E402

GUIDE = os.path.join(HERE, "..", "..", "docs", "user-guide.zh-CN.md")

# How the guide shows the record file's path after a status line's words.
PATH_SHOWN = "（记录文件的完整路径）"
# How it shows the error code after a cause line that carries one.
ERROR_CODE_SHOWN = "（错误代码 …）"


def lines(text):
    """A program's CR LF text as the lines a code block shows."""
    return text.replace("\r\n", "\n").rstrip("\n").split("\n")


# Each example: ("block", its lines) or ("column", the first column's cells).
EXAMPLES = {
    "refused-weight": ("block", lines(texts.REFUSED_WEIGHT)),
    "refusal-causes": ("column", [texts.NO_NUMBER, texts.NOT_KG, texts.NOT_PERCENT,
                                  texts.SECOND_NUMBER, texts.TOO_LONG, texts.TAB_INSIDE,
                                  texts.INVISIBLE_BEFORE, texts.INVISIBLE_INSIDE,
                                  texts.INVISIBLE_AFTER]),
    "refused-impossible-weight": ("block", lines(texts.IMPOSSIBLE_WEIGHT)),
    "question-150-kg": ("block", lines(texts.QUESTION_150_KG)),
    "confirmed-150-kg": ("block", lines(texts.CONFIRMED_150_KG)),
    "copy-defaults": ("block", lines(texts.DEFAULT_COPY)),
    "copy-failed": ("block", lines(texts.COPY_FAILED_HELD)),
    "status-lines": ("column", [texts.READY, texts.CALCULATED, texts.CONFIRMED, texts.CHANGED,
                                texts.RESET_DONE, texts.COPIED, texts.COPY_FAILED,
                                texts.SAVED_STATUS + PATH_SHOWN,
                                texts.SAVE_FAILED_STATUS + PATH_SHOWN]),
    # The record's row after its header line.
    "record-row": ("block", lines(texts.RECORD.decode("utf-8-sig").split("\r\n", 1)[1])),
    "save-failures": ("column", [texts.ADVICE_FILE_HELD, texts.ADVICE_DISK_FULL,
                                 texts.ADVICE_NO_WRITING, texts.ADVICE_FILE_LOCKED_DOWN,
                                 texts.ADVICE_OTHER_ENCODING,
                                 texts.ADVICE_CHECK_END + ERROR_CODE_SHOWN,
                                 texts.ADVICE_RETRY + ERROR_CODE_SHOWN]),
    "self-test-report": ("block", lines(texts.SELF_TEST_REPORT.decode("utf-8"))),
    "self-test-exit-codes": ("column", [str(texts.SELF_TEST_PASSED),
                                        str(texts.SELF_TEST_FORMULA_FAILED),
                                        str(texts.SELF_TEST_NO_REPORT)]),
}

MARKER = re.compile(r"^<!-- example: ([a-z0-9-]+) -->$")


def read_examples(source):
    """Every marked example of the guide's source: name -> ("block", lines)
    for a fenced code block, ("column", cells) for a table's first column
    below its header; the first thing after the marker and blank lines."""
    found = {}
    rows = source.split("\n")
    for at, row in enumerate(rows):
        marked = MARKER.match(row)
        if not marked:
            continue
        name = marked.group(1)
        assert name not in found, f"the example {name} is marked twice"
        start = at + 1
        while start < len(rows) and rows[start] == "":
            start += 1
        if rows[start] == "```":
            end = rows.index("```", start + 1)
            found[name] = ("block", rows[start + 1:end])
        elif rows[start].startswith("|"):
            end = start
            while end < len(rows) and rows[end].startswith("|"):
                end += 1
            # The header and the separator row come first.
            found[name] = ("column", [row.split("|")[1].strip() for row in rows[start + 2:end]])
        else:
            found[name] = ("nothing", [rows[start]])
    return found


@pytest.fixture(scope="module")
def guide_examples():
    with open(GUIDE, encoding="utf-8") as f:
        return read_examples(f.read())


@pytest.mark.parametrize("name", sorted(EXAMPLES))
def test_example_shows_what_the_program_does(guide_examples, name):
    assert name in guide_examples, f"the guide has no example marked {name}"
    kind, shown = guide_examples[name]
    expected_kind, expected = EXAMPLES[name]
    assert kind == expected_kind, f"{name}: a {expected_kind} was expected, the guide has {shown}"
    assert shown == expected


def test_every_marked_example_is_checked(guide_examples):
    assert sorted(guide_examples) == sorted(EXAMPLES)


# The reading itself, on small guides: a block, a column, a mark without
# an example, an example marked twice.
def test_reading_finds_blocks_and_columns():
    source = ("text\n<!-- example: a -->\n\n```\nx\ny\n```\n\n"
              "<!-- example: b -->\n| h | i |\n|---|---|\n| p | q |\n| r | s |\n\n"
              "<!-- example: c -->\nplain text\n")
    assert read_examples(source) == {"a": ("block", ["x", "y"]),
                                     "b": ("column", ["p", "r"]),
                                     "c": ("nothing", ["plain text"])}
    with pytest.raises(AssertionError):
        read_examples("<!-- example: a -->\n```\nx\n```\n<!-- example: a -->\n```\ny\n```\n")
