"""The user guide as cmake/render_guide.py renders it (python-markdown with
the tables extension): bold notes with full-width colons come out bold, the
screenshots are embedded as figures, Chinese lines join without blanks, a
missing screenshot stops the rendering, and the version and file names come
from the values the build gives (a placeholder without one stops it too)."""

import base64
import os
import re
import subprocess
import sys

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
RENDER = os.path.join(ROOT, "cmake", "render_guide.py")
GUIDE = os.path.join(ROOT, "docs", "user-guide.zh-CN.md")
SHOTS = ["main-window.png", "result-mild.png", "result-severe.png", "check-input.png"]
# The smallest PNG: one transparent pixel.
PIXEL = base64.b64decode("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk"
                         "YPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==")


# What the package step hands over, for a version no guide text names.
VALUES = {"VERSION": "9.8.7", "FILE_VERSION": "9.8.7.0", "PACKAGE": "TelmMedTool-9.8.7-win64",
          "HELP_LINK": "https://help.invalid/", "CONTACT": "it@help.invalid"}


def render(tmp_path, source, shots=SHOTS, values=VALUES):
    shots_dir = tmp_path / "shots"
    shots_dir.mkdir(exist_ok=True)
    for name in shots:
        (shots_dir / name).write_bytes(PIXEL)
    markdown_file = tmp_path / "guide.md"
    markdown_file.write_text(source, encoding="utf-8")
    out = tmp_path / "guide.html"
    done = subprocess.run([sys.executable, RENDER, str(markdown_file), str(shots_dir), str(out)]
                          + [f"{name}={value}" for name, value in values.items()],
                          capture_output=True, timeout=60)
    return done, (out.read_text(encoding="utf-8") if out.exists() else None)


@pytest.fixture(scope="module")
def guide(tmp_path_factory):
    with open(GUIDE, encoding="utf-8") as f:
        done, page = render(tmp_path_factory.mktemp("guide"), f.read())
    assert done.returncode == 0, done.stderr
    return page


@pytest.mark.parametrize("bold", ["重要提示：", "局限：", "按键：", "按钮（窗口底部，从左到右）：",
                                  "退出码：", "窗口中的中文显示为方框：", "保存记录后找不到文件：",
                                  "重新安装或升级：", "不需要管理员权限", "不会", "始终保留"])
def test_bold_next_to_full_width_punctuation(guide, bold):
    assert f"<strong>{bold}</strong>" in guide


def test_no_markup_left(guide):
    assert "**" not in guide
    assert "](shots/" not in guide


def test_page(guide):
    assert guide.startswith('<!DOCTYPE html>\n<html lang="zh-CN">')
    assert "<title>TelmMedTool 使用指南（Varnel 儿童脱水补液计算）</title>" in guide
    assert "<table>" in guide and "<th>" in guide


def test_screenshots_embedded_as_figures(guide):
    figures = re.findall(r'<figure><img alt="([^"]*)" src="data:image/png;base64,([^"]*)" />'
                         r'<figcaption>([^<]*)</figcaption></figure>', guide)
    assert [alt for alt, _, _ in figures] == [caption for _, _, caption in figures]
    assert len(figures) == len(SHOTS)
    for _, data, _ in figures:
        assert base64.b64decode(data) == PIXEL


def test_chinese_lines_join_without_blank(tmp_path):
    done, page = render(tmp_path, "第一行\n第二行，**注意：**不要\n换行。\n\nEnglish\nwords\n")
    assert done.returncode == 0, done.stderr
    assert "<p>第一行第二行，<strong>注意：</strong>不要换行。</p>" in page
    assert "<p>English\nwords</p>" in page


def test_missing_screenshot_is_an_error(tmp_path):
    done, page = render(tmp_path, "![图](shots/none.png)\n", shots=[])
    assert done.returncode != 0
    assert b"none.png" in done.stderr


def test_version_and_file_names_are_the_builds(guide):
    assert "版本 9.8.7.0。" in guide
    assert "<code>TelmMedTool-9.8.7-setup.exe</code>" in guide
    assert "msiexec /i TelmMedTool-9.8.7-win64.msi" in guide
    assert "https://help.invalid/" in guide and "it@help.invalid" in guide
    # No other version, nor a placeholder, is left.
    assert set(re.findall(r"\d+\.\d+\.\d+(?:\.\d+)?", guide)) == {"9.8.7", "9.8.7.0"}
    assert not re.search(r"@[A-Z_]+@", guide)


def test_placeholder_without_a_value_is_an_error(tmp_path):
    done, page = render(tmp_path, "版本 @VERSION@，@MISSING@\n")
    assert done.returncode != 0
    assert b"@MISSING@" in done.stderr
