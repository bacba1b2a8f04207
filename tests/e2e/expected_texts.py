"""Texts the program must produce, typed out once for every test that checks
them (end-to-end and deployment tests alike). The user guide shows several
of them as examples; tests/guide/test_guide_examples.py holds the guide to
these same texts, so a change of the program or of the guide that leaves
the other behind fails."""

# The self-test report of the built-in tool with its defaults: nine CR LF
# lines of UTF-8 without a byte-order mark.
SELF_TEST_REPORT = (
    "TOOL|21|Varnel|儿科\r\n"
    "LEVEL|1\r\n"
    "OUT|累积损失|750|ml\r\n"
    "OUT|前 8 小时|375|ml\r\n"
    "OUT|前 8 小时速度|46.9|ml/h\r\n"
    "OUT|每日维持量|1250|ml\r\n"
    "VERDICT|轻度脱水，可口服补液盐观察\r\n"
    "DETAIL|累积损失：750 ml 前 8 小时：375 ml 前 8 小时速度：46.9 ml/h 每日维持量：1250 ml \r\n"
    "ERRORS|0\r\n"
).encode("utf-8")

# A record file as the Save command leaves it after one save of the
# defaults: the result field is quoted, since it holds line breaks.
RECORD = ("\ufeff时间,工具,体重,脱水程度,结果\r\n"
          "2025-03-01 09:41:07,Varnel,体重=15,脱水程度=5,\"累积损失：750 ml\r\n"
          "前 8 小时：375 ml\r\n前 8 小时速度：46.9 ml/h\r\n每日维持量：1250 ml\r\n\"\r\n"
          ).encode("utf-8")

# The Save command's confirmation box and its status line before the path.
SAVED = "本次结果已追加保存到本地记录（CSV，可用 Excel 打开）。"
SAVED_STATUS = "记录已保存："

# The plausible ranges of the built-in tool's inputs as the question about a
# value outside them and the note after a confirmed one write them.
WEIGHT_RANGE = "3～80 kg"
DEGREE_RANGE = "1～15 %"

# The second line of the refusal of an entry: why it was refused.
NO_NUMBER = "请输入一个数值，例如 15 或 15.5。"
NOT_KG = "数值后只能写单位 kg。"
NOT_PERCENT = "数值后只能写单位 %。"
NOTHING_AFTER = "数值后不能再有其他字符。"
SECOND_NUMBER = "小数点请用“.”，一个输入框只填一个数值。"
TOO_LONG = "输入过长（最多 127 个字符）。"
TAB_INSIDE = "输入框中有制表符（Tab），请删除后重新输入。"
INVISIBLE_BEFORE = "输入框中有不可见的字符（数值前），请清空后重新输入。"
INVISIBLE_INSIDE = "输入框中有不可见的字符（数值中间），请清空后重新输入。"
INVISIBLE_AFTER = "输入框中有不可见的字符（数值后），请清空后重新输入。"

# The refusal of a value no patient has, and of an empty weight.
IMPOSSIBLE_WEIGHT = "第 1 项“体重”的数值超出可能的范围。\r\n体重必须大于 0 kg。"
IMPOSSIBLE_DEGREE = ("第 2 项“脱水程度”的数值超出可能的范围。\r\n"
                     "脱水程度必须不小于 0 % 且小于 100 %。")
EMPTY_WEIGHT = "第 1 项“体重”未填写。"

# The verdicts of the built-in tool by level, and the verdict line before a
# result.
MILD = "轻度脱水，可口服补液盐观察"
MODERATE = "中度脱水，建议静脉补液并监测电解质"
SEVERE = "重度脱水，先快速扩容 20ml/kg 并评估休克"
PLACEHOLDER = "填写左侧参数，点击“计算”"

# Status lines: at start and after an edit withdrew the result.
READY = "就绪：填写参数后按 F5 或点击“计算”"
CHANGED = "输入已更改，请按 F5 重新计算"

# The title of the question before values outside their usual ranges.
QUESTION = "请核对输入"

# Save and Copy without a result.
SAVE_REFUSED = "请先点击“计算”生成结果，再保存记录。"
COPY_REFUSED = "请先点击“计算”生成结果。"

# Status lines after Calculate (with values outside their ranges confirmed),
# Reset, Copy, and a failed save (the record file's path follows).
CALCULATED = "计算完成  Varnel"
CONFIRMED = "计算完成  Varnel（已确认超出常见范围的输入）"
RESET_DONE = "已恢复默认值"
COPIED = "结果已复制到剪贴板"
COPY_FAILED = "复制失败，请重试"

# The box of a Copy that another program's hold on the clipboard stopped.
COPY_FAILED_TITLE = "复制失败"
COPY_FAILED_HELD = ("结果未能复制到剪贴板（可能正被其他程序占用）。\r\n"
                    "剪贴板中仍是之前复制的内容，请勿粘贴；请稍后再点击“复制结果”。")
SAVE_FAILED_STATUS = "保存失败："


def fluid_result(deficit, first8, rate, maint):
    """The built-in tool's result text for the given output texts."""
    return (f"累积损失：{deficit} ml\r\n"
            f"前 8 小时：{first8} ml\r\n"
            f"前 8 小时速度：{rate} ml/h\r\n"
            f"每日维持量：{maint} ml\r\n")


# The result of the defaults (15 kg, 5 %), and what Copy puts on the
# clipboard after it: the name, the inputs the result was computed from, the
# result and the verdict.
DEFAULT_RESULT = fluid_result("750", "375", "46.9", "1250")
DEFAULT_COPY = "Varnel\r\n体重 15 kg，脱水程度 5 %\r\n" + DEFAULT_RESULT + "—— " + MILD

# 150 kg and 5 %, confirmed: the result ends in the note on the value outside
# its range.
NOTE_150_KG = f"注意：体重 150 kg 超出常见范围 {WEIGHT_RANGE}，已确认后计算。\r\n"
CONFIRMED_150_KG = fluid_result("7500", "3750", "468.8", "4100") + NOTE_150_KG

# The refusal of "abc" as the weight, and the question about 150 kg.
REFUSED_WEIGHT = "第 1 项“体重”请输入数字。\r\n" + NO_NUMBER
QUESTION_150_KG = f"体重 150 kg 不在常见范围 {WEIGHT_RANGE} 内。\r\n\r\n仍按这些数值计算吗？"

# The second line of the box of a failed save, by its cause.
ADVICE_FILE_HELD = "记录文件正被其他程序（如 Excel）打开，请关闭该文件后再点击“保存记录”。"
ADVICE_DISK_FULL = "磁盘空间不足，请清理后再点击“保存记录”。"
ADVICE_NO_WRITING = "无法写入记录文件夹，请联系信息科。"
ADVICE_FILE_LOCKED_DOWN = "记录文件为只读或无法写入，请检查文件属性或联系信息科。"
ADVICE_OTHER_ENCODING = ("记录文件已被其他程序改存为其他编码，为免乱码未追加。"
                         "请在 Excel 中另存为“CSV UTF-8”，或将其移走后再保存。")
ADVICE_FOLDER_IN_PLACE = ("有一个文件夹与记录文件同名，占用了它的位置。"
                          "请将该文件夹改名或移走后再点击“保存记录”。")
ADVICE_CHECK_END = "记录文件末尾可能留有不完整的一行，请用表格程序打开检查。"
ADVICE_RETRY = "请稍后重试；如仍失败，请联系信息科。"

# The self-test's exit codes: every formula evaluated and the report written
# whole; a formula failed; the report could not be written.
SELF_TEST_PASSED = 0
SELF_TEST_FORMULA_FAILED = 2
SELF_TEST_NO_REPORT = 3

# What ends a cell of a record that a crash cut short, once the next save
# has closed the record.
TORN_CELL_MARK = "（记录不完整）"
