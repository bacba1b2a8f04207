"""Texts the program must produce, typed out once for every test that checks
them (end-to-end and deployment tests alike)."""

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

# The second line of the refusal of an entry: why it was refused.
NO_NUMBER = "请输入一个数值，例如 15 或 15.5。"
NOT_KG = "数值后只能写单位 kg。"
NOT_PERCENT = "数值后只能写单位 %。"
NOTHING_AFTER = "数值后不能再有其他字符。"
SECOND_NUMBER = "小数点请用“.”，一个输入框只填一个数值。"
TOO_LONG = "输入过长（最多 127 个字符）。"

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
