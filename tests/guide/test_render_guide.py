"""The user guide as cmake/render_guide.py renders it (python-markdown with
the tables extension): bold notes with full-width colons come out bold, the
screenshots are embedded as figures, Chinese lines join without blanks and a
missing screenshot stops the rendering."""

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


def render(tmp_path, source, shots=SHOTS):
    shots_dir = tmp_path / "shots"
    shots_dir.mkdir(exist_ok=True)
    for name in shots:
        (shots_dir / name).write_bytes(PIXEL)
    markdown_file = tmp_path / "guide.md"
    markdown_file.write_text(source, encoding="utf-8")
    out = tmp_path / "guide.html"
    done = subprocess.run([sys.executable, RENDER, str(markdown_file), str(shots_dir), str(out)],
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
