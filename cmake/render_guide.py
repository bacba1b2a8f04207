"""Renders the user guide from Markdown to one self-contained HTML file, with
its screenshots embedded, so that the guide opens from any folder a ward
computer copies it to.

    /usr/bin/python3 render_guide.py GUIDE.md SHOTS_DIR OUT.html [NAME=VALUE...]

Each NAME=VALUE replaces @NAME@ in the Markdown before it is read: the
version and the package file names that the guide's text and commands show
come from the build that ships the guide (cmake/make-package.cmake), never
typed in the guide. A @NAME@ left without a value is an error.
The Markdown is read by python-markdown (Debian's python3-markdown, which
only /usr/bin/python3 sees) with its tables and fenced-code extensions; this
file adds what a guide for Chinese readers needs on top: a source line break
inside Chinese text joins without a blank, and an image on a line of its own
becomes a figure with its caption and the PNG embedded. A screenshot the guide
names must exist in SHOTS_DIR: a guide without its pictures is an error, not a
warning.
"""

import base64
import html
import os
import re
import sys
import xml.etree.ElementTree as etree

import markdown
from markdown.extensions import Extension
from markdown.treeprocessors import Treeprocessor

STYLE = """
body { font-family: "Microsoft YaHei UI", "Microsoft YaHei", "WenQuanYi Micro Hei", sans-serif;
       max-width: 1080px; margin: 2em auto; padding: 0 1.5em; line-height: 1.7; color: #2c3842; }
h1 { color: #006c96; border-bottom: 3px solid #0084b0; padding-bottom: .3em; }
h2 { color: #006c96; border-bottom: 1px solid #dae2e8; margin-top: 2em; }
h3 { color: #006c96; }
code, pre { font-family: Consolas, "DejaVu Sans Mono", monospace; background: #f4f7f9; }
code { padding: 0 .25em; }
pre { padding: .8em 1em; border: 1px solid #dae2e8; overflow-x: auto; line-height: 1.4; }
pre code { padding: 0; }
table { border-collapse: collapse; margin: 1em 0; }
th, td { border: 1px solid #dae2e8; padding: .35em .8em; text-align: left; vertical-align: top; }
th { background: #ecf1f4; }
blockquote { margin: 1em 0; padding: .5em 1em; border-left: 4px solid #d66c00; background: #fdf6ee; }
blockquote p { margin: 0; }
figure { margin: 1.2em 0; }
figure img { max-width: 100%; border: 1px solid #dae2e8; }
figcaption { color: #78848e; font-size: .9em; }
"""

# Chinese characters and full-width punctuation: a line break next to one is
# not a word gap.
WIDE = "\u2e80-\u9fff\uf900-\ufaff\ufe30-\ufe4f\uff00-\uffef\u3000-\u303f\u201c\u201d"
BREAK_BESIDE_WIDE = re.compile(rf"[ \t]*\n[ \t]*(?=[{WIDE}])|(?<=[{WIDE}])[ \t]*\n[ \t]*")


def join_wide_lines(text):
    return BREAK_BESIDE_WIDE.sub("", text) if text else text


class GuideTreeprocessor(Treeprocessor):
    """Joins Chinese lines and turns lone images into embedded figures."""

    def __init__(self, md, shots_dir):
        super().__init__(md)
        self.shots_dir = shots_dir

    def run(self, root):
        self.join_lines(root)
        for parent in root.iter():
            for index, child in enumerate(list(parent)):
                if child.tag == "p" and self.lone_image(child) is not None:
                    parent[index] = self.figure(self.lone_image(child))
        for image in root.iter("img"):
            image.set("src", self.embedded(image.get("src")))

    def join_lines(self, element):
        if element.tag in ("pre", "code"):
            return
        element.text = join_wide_lines(element.text)
        for child in element:
            self.join_lines(child)
            child.tail = join_wide_lines(child.tail)

    @staticmethod
    def lone_image(paragraph):
        if len(paragraph) == 1 and paragraph[0].tag == "img" and not (paragraph.text or "").strip() \
                and not (paragraph[0].tail or "").strip():
            return paragraph[0]
        return None

    @staticmethod
    def figure(image):
        figure = etree.Element("figure")
        image.tail = None
        figure.append(image)
        caption = etree.SubElement(figure, "figcaption")
        caption.text = image.get("alt", "")
        return figure

    def embedded(self, name):
        path = os.path.join(self.shots_dir, os.path.basename(name or ""))
        if not name or not name.endswith(".png") or not os.path.isfile(path):
            raise SystemExit(f"render_guide: screenshot {name} not found in {self.shots_dir}")
        with open(path, "rb") as f:
            return "data:image/png;base64," + base64.b64encode(f.read()).decode("ascii")


class GuideExtension(Extension):
    def __init__(self, shots_dir):
        super().__init__()
        self.shots_dir = shots_dir

    def extendMarkdown(self, md):
        # After the inline patterns (priority 20), so that images exist.
        md.treeprocessors.register(GuideTreeprocessor(md, self.shots_dir), "telm_guide", 5)


def render(source, shots_dir):
    """The guide's title (its first heading) and HTML body."""
    body = markdown.markdown(source, extensions=["tables", "fenced_code",
                                                 GuideExtension(shots_dir)])
    heading = re.search(r"^#\s+(.+)$", source, re.MULTILINE)
    return (heading.group(1).strip() if heading else ""), body


PLACEHOLDER = re.compile(r"@([A-Z][A-Z_]*)@")


def substitute(source, values):
    """source with every @NAME@ replaced by its value; one without is an error."""
    def value(match):
        if match.group(1) not in values:
            raise SystemExit(f"render_guide: no value for {match.group(0)}")
        return values[match.group(1)]
    return PLACEHOLDER.sub(value, source)


def main(argv):
    if len(argv) < 4 or not all("=" in pair for pair in argv[4:]):
        raise SystemExit("usage: render_guide.py GUIDE.md SHOTS_DIR OUT.html [NAME=VALUE...]")
    source, shots_dir, target = argv[1:4]
    values = dict(pair.split("=", 1) for pair in argv[4:])
    with open(source, encoding="utf-8") as f:
        title, body = render(substitute(f.read(), values), shots_dir)
    page = (f'<!DOCTYPE html>\n<html lang="zh-CN">\n<head>\n<meta charset="utf-8">\n'
            f"<title>{html.escape(title)}</title>\n<style>{STYLE}</style>\n</head>\n"
            f"<body>\n{body}\n</body>\n</html>\n")
    os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
    with open(target, "w", encoding="utf-8", newline="\n") as f:
        f.write(page)


if __name__ == "__main__":
    main(sys.argv)
